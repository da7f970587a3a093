// The one write path of a pending record, run through both of its users: the record
// form's view (bound fields, moved by the form) and a table frame (a grid, moved by
// the Down key). Another user, on a cursor of his own, acts between the view's read
// and the user's post: he adds records before it, changes it, deletes it or holds its
// lock. The user's text is never lost, another user's post is never written over
// unseen, the user may always drop the change (the question's answer or Esc), and a
// move lands on the record after the one edited, as it was shown.

#include <QLineEdit>
#include <QTest>

#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/tables/tcursor.h"
#include "tests/host/forms/formsfixture.h"

namespace formstest {
namespace {

enum class View { RecordForm, Grid };

struct Case {
  const char* name;
  // What the other user does after the view read record 1 and before the user types.
  std::function<void(host::tCursor& other)> otherUser;
  QString answer;  // for the question, "" for none (its default)
  // Expected, after typing MINE into record 1's Name and leaving it once.
  int questions;
  bool leftAtOnce;                // the first move went on
  QList<QStringList> afterLeave;  // the table after that move ("-" for unchanged)
  QString landedOn;               // the ID shown after the move that went on
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }
void PrintTo(View view, std::ostream* out) { *out << (view == View::Grid ? "grid" : "record form"); }

void change(host::tCursor& other, qint64 id, const QString& name, qint64 year) {
  ASSERT_TRUE(other.locate(1, id));
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Name"), name));
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Year"), year));
  ASSERT_TRUE(other.updateRecord()) << other.errorText().toStdString();
}

void add(host::tCursor& other, qint64 id, const QString& name) {
  ASSERT_TRUE(other.insertRecord());
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("ID"), id));
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Name"), name));
  ASSERT_TRUE(other.updateRecord()) << other.errorText().toStdString();
}

const QStringList kOne{QStringLiteral("1"), QStringLiteral("ONE"), QStringLiteral("1990")};
const QStringList kTwo{QStringLiteral("2"), QStringLiteral("TWO"), QStringLiteral("1991")};
const QStringList kThree{QStringLiteral("3"), QStringLiteral("THREE"), QStringLiteral("1992")};
const QStringList kMine{QStringLiteral("1"), QStringLiteral("MINE"), QStringLiteral("1990")};
const QStringList kTheirs{QStringLiteral("1"), QStringLiteral("THEIRS"), QStringLiteral("2000")};
const QStringList kMineOverTheirs{QStringLiteral("1"), QStringLiteral("MINE"), QStringLiteral("2000")};

const QList<Case>& cases() {
  static const QList<Case> list = {
      {"OthersAddRecordsBefore",
       [](host::tCursor& other) {
         add(other, -1, QStringLiteral("MINUS ONE"));
         add(other, 0, QStringLiteral("ZERO"));
       },
       QString(),
       0,
       true,
       {{QStringLiteral("-1"), QStringLiteral("MINUS ONE"), QString()},
        {QStringLiteral("0"), QStringLiteral("ZERO"), QString()},
        kMine,
        kTwo,
        kThree},
       QStringLiteral("2")},
      {"OtherChangedTheRecordAndTheUserKeepsEditing",
       [](host::tCursor& other) { change(other, 1, QStringLiteral("THEIRS"), 2000); },
       QString(),
       1,
       false,
       {kTheirs, kTwo, kThree},
       QString()},
      {"OtherChangedTheRecordAndTheUserDropsHisChange",
       [](host::tCursor& other) { change(other, 1, QStringLiteral("THEIRS"), 2000); },
       QStringLiteral("Drop Change"),
       1,
       true,
       {kTheirs, kTwo, kThree},
       QStringLiteral("2")},
      {"OtherDeletedTheRecord",
       [](host::tCursor& other) {
         ASSERT_TRUE(other.locate(1, 1));
         ASSERT_TRUE(other.deleteRecord());
       },
       QString(),
       1,
       false,
       {kTwo, kThree},
       QString()},
  };
  return list;
}

// Record 1 of PEOPLE.DB shown for editing in the view under test, and a cursor of
// another user's on the same table.
class ViewTest : public FormsTest {
 protected:
  virtual View view() const = 0;
  void SetUp() override {
    FormsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const host::FieldDef year{QStringLiteral("Year"), host::FieldType::Short, 0};
    makeTable(QStringLiteral("PEOPLE.DB"),
              structureOf({longInteger(QStringLiteral("ID")), alpha(QStringLiteral("Name"), 10), year},
                          host::KeyKind::Unique, 1),
              {{1, QStringLiteral("ONE"), 1990}, {2, QStringLiteral("TWO"), 1991}, {3, QStringLiteral("THREE"), 1992}});
    defineForm(QStringLiteral("Record.FDL"), [](TestForm& form) {
      form.setMasterTable(QStringLiteral("PEOPLE.DB"), QStringLiteral("People"));
      int top = 0;
      for (const char* name : {"ID", "Name", "Year"}) {
        host::FieldSpec design;
        design.name = design.boundField = QString::fromLatin1(name);
        design.readOnly = design.name == QLatin1String("ID");
        design.rect = QRect(5, top += 26, 200, 24);
        form.addField(design);
      }
      form.onArrive = [](TestForm& self, const host::Event&) { self.edit(); };
    });
    defineForm(QStringLiteral("Grid.FDL"), [](TestForm& form) {
      host::TableFrameSpec design;
      design.name = QStringLiteral("PEOPLE");
      design.table = QStringLiteral("PEOPLE.DB");
      design.rect = QRect(5, 5, 400, 200);
      design.columns = {{QStringLiteral("ID"), QStringLiteral("ID"), 60, QString()},
                        {QStringLiteral("Name"), QStringLiteral("Name"), 150, QString()},
                        {QStringLiteral("Year"), QStringLiteral("Year"), 60, QString()}};
      form.addTableFrame(design);
      form.onArrive = [](TestForm& self, const host::Event&) { self.edit(); };
    });
    grid_ = view() == View::Grid;
    form_ = &openForm(grid_ ? QStringLiteral("Grid.FDL") : QStringLiteral("Record.FDL"));
    if (grid_) {
      frame_ = qobject_cast<host::TableFrame*>(form_->object(QStringLiteral("PEOPLE")).widget());
      ASSERT_NE(frame_, nullptr);
      frame_->setCurrentIndex(frame_->model()->index(0, 1));
      frame_->setFocus();
      settle();  // the rows are shown (and read) before the other user acts
      for (int row = 0; row < 3; ++row) frame_->model()->index(row, 0).data();
    }
    ASSERT_TRUE(other_.open(QStringLiteral("PEOPLE.DB"))) << other_.errorText().toStdString();
    ASSERT_TRUE(other_.edit());
  }

  // Types text into record 1's Name as a user does.
  void typeName(const QString& text) {
    if (!grid_) {
      auto* editor = qobject_cast<QLineEdit*>(form_->object(QStringLiteral("Name")).editor());
      ASSERT_NE(editor, nullptr);
      editor->selectAll();
      QTest::keyClicks(editor, text);
      return;
    }
    frame_->setCurrentIndex(frame_->model()->index(0, 1));
    QTest::keyClick(frame_, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : frame_->findChildren<QLineEdit*>()) {
      if (candidate->isVisible()) editor = candidate;
    }
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  // Moves to the next record as shown: the form's next record, the grid's Down key.
  // True when the move went on.
  bool leave() {
    if (!grid_) return form_->nextRecord();
    QTest::keyClick(frame_, Qt::Key_Down);
    settle();
    return !frame_->frameModel()->hasPendingRow();
  }
  void pressEsc() {
    QWidget* target = grid_ ? static_cast<QWidget*>(frame_) : form_->object(QStringLiteral("Name")).editor();
    QTest::keyClick(target, Qt::Key_Escape);
  }
  QString shown(const QString& field) {
    if (!grid_) return host::displayText(form_->value(field));
    host::TableFrameModel* model = frame_->frameModel();
    const int row = frame_->currentIndex().row();
    return model->index(row, model->columnForField(field)).data().toString();
  }

  bool grid_ = false;
  TestForm* form_ = nullptr;
  host::TableFrame* frame_ = nullptr;
  host::tCursor other_;
};

class PendingChangeTest : public ViewTest, public testing::WithParamInterface<std::tuple<View, Case>> {
 protected:
  View view() const override { return std::get<0>(GetParam()); }
};

class LockedRecordTest : public ViewTest, public testing::WithParamInterface<View> {
 protected:
  View view() const override { return GetParam(); }
};

std::string viewName(View view) { return view == View::Grid ? "Grid" : "RecordForm"; }

TEST_P(PendingChangeTest, OtherUsersPostsAreNeverWrittenOverUnseenAndTheUserIsNeverTrapped) {
  const Case& test = std::get<1>(GetParam());
  test.otherUser(other_);
  if (!test.answer.isEmpty()) sink_.queueAnswer(test.answer);
  typeName(QStringLiteral("MINE"));
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("MINE"));
  EXPECT_EQ(leave(), test.leftAtOnce);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  ASSERT_EQ(questions().size(), test.questions) << questions().join(QChar('|')).toStdString();
  EXPECT_EQ(records(QStringLiteral("PEOPLE.DB")), test.afterLeave);
  if (test.leftAtOnce) {
    EXPECT_EQ(shown(QStringLiteral("ID")), test.landedOn);
    return;
  }
  const QString question = questions().first();
  const bool deleted = test.afterLeave.size() == 2;
  EXPECT_TRUE(question.startsWith(deleted ? QStringLiteral("ATTENTION: Another user deleted this record of PEOPLE.DB")
                                          : QStringLiteral("ATTENTION: Another user changed this record of PEOPLE.DB")))
      << question.toStdString();
  EXPECT_TRUE(question.endsWith(QStringLiteral("-> Keep Editing"))) << question.toStdString();
  // Still on the record, with what the user typed; the rest as it now stands.
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("MINE"));
  if (!deleted) {
    EXPECT_EQ(shown(QStringLiteral("Year")), QStringLiteral("2000"));
    // Seen and kept: leaving again saves it over the other user's values.
    EXPECT_TRUE(leave());
    EXPECT_EQ(questions().size(), 1);
    EXPECT_EQ(records(QStringLiteral("PEOPLE.DB")), (QList<QStringList>{kMineOverTheirs, kTwo, kThree}));
    return;
  }
  // A change to a record that is gone can only be dropped: Esc shows the records as
  // they now stand, and the move goes on.
  pressEsc();
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("TWO"));
  EXPECT_TRUE(leave());
  EXPECT_EQ(records(QStringLiteral("PEOPLE.DB")), test.afterLeave);
  EXPECT_EQ(questions().size(), 1);
}

// A lock another user holds refuses the change at once and every post after it,
// with the holder's name; closing asks whether to drop the change, Esc drops it.
TEST_P(LockedRecordTest, ALockHeldElsewhereRefusesUntilTheChangeIsDropped) {
  ASSERT_TRUE(other_.locate(1, 1));
  ASSERT_TRUE(other_.lockRecord());
  typeName(QStringLiteral("MINE"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: Record is locked by")))
      << boxes().first().toStdString();
  EXPECT_FALSE(leave());
  EXPECT_EQ(boxes().size(), 2);
  EXPECT_FALSE(form_->close());  // asked; the default keeps the change and the form
  ASSERT_EQ(questions().size(), 1);
  EXPECT_TRUE(questions().first().contains(QStringLiteral("Record is locked by"))) << questions().first().toStdString();
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("MINE"));

  pressEsc();
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("ONE"));

  typeName(QStringLiteral("AGAIN"));
  EXPECT_EQ(boxes().size(), 3);
  sink_.queueAnswer(QStringLiteral("Drop Change"));
  EXPECT_TRUE(form_->close());
  EXPECT_EQ(questions().size(), 2);
  EXPECT_EQ(records(QStringLiteral("PEOPLE.DB")), (QList<QStringList>{kOne, kTwo, kThree}));
}

// The other user empties the table while the user's change holds the record's lock
// (emptying drops every lock): the post finds nothing to write, and the user is told
// the record was deleted, never that it was saved.
TEST_P(LockedRecordTest, ARecordEmptiedAwayUnderTheLockIsSaidToBeDeleted) {
  typeName(QStringLiteral("MINE"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  ASSERT_TRUE(other_.empty()) << other_.errorText().toStdString();
  EXPECT_FALSE(leave());
  ASSERT_EQ(questions().size(), 1) << boxes().join(QChar('|')).toStdString();
  EXPECT_TRUE(
      questions().first().startsWith(QStringLiteral("ATTENTION: Another user deleted this record of PEOPLE.DB")))
      << questions().first().toStdString();
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("MINE"));
  pressEsc();
  EXPECT_TRUE(records(QStringLiteral("PEOPLE.DB")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Views, PendingChangeTest,
                         testing::Combine(testing::Values(View::RecordForm, View::Grid), testing::ValuesIn(cases())),
                         [](const testing::TestParamInfo<std::tuple<View, Case>>& info) {
                           return viewName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(Views, LockedRecordTest, testing::Values(View::RecordForm, View::Grid),
                         [](const testing::TestParamInfo<View>& info) { return viewName(info.param); });

}  // namespace
}  // namespace formstest
