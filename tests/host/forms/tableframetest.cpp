// Table frames in edit mode, driven with real key events: rows posted on leaving,
// pictures and sizes per character, refused rows kept with what was typed, deleting,
// record locks held elsewhere, and other users' rows showing up.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/tables/tcursor.h"
#include "tests/host/forms/formsfixture.h"

namespace formstest {
namespace {

// Drives a two-column table frame through key events and compares what it shows with what the
// table holds. The fixture makes MAKERS.DB with one record, opens a form that goes into edit mode
// on arrival and keeps pointers to the form and its frame. Tests type with typeCell, read the
// shown values with cell and the stored ones with records, so a row that is typed but not yet
// posted can be told from a posted one. Leaving the row or closing the form is what posts it.
class TableFrameTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // A fatal failure or skip in the base set-up only returns from that function, so it has to be
    // checked here before the table and form are made.
    if (IsSkipped() || HasFatalFailure()) return;
    // The key BX is the one the refused-row test types again, and the sizes 2 and 10 are what cut
    // the typed text in the first test.
    makeTable(
        QStringLiteral("MAKERS.DB"),
        structureOf({alpha(QStringLiteral("Abbrev"), 2), alpha(QStringLiteral("Name"), 10)}, host::KeyKind::Unique, 1),
        {{QStringLiteral("BX"), QStringLiteral("BAXTER")}});
    defineForm(QStringLiteral("Grid.FDL"), [](TestForm& form) {
      host::TableFrameSpec design;
      design.name = QStringLiteral("MAKERS");
      design.table = QStringLiteral("MAKERS.DB");
      design.rect = QRect(5, 5, 300, 200);
      // With this picture small letters come out as capitals, so the tests type in lower case and
      // expect upper case.
      design.columns = {{QStringLiteral("Abbrev"), QStringLiteral("Abbrev."), 60, QStringLiteral("*!")},
                        {QStringLiteral("Name"), QStringLiteral("Name"), 200, QStringLiteral("*!")}};
      form.addTableFrame(design);
      // Without edit mode on arrival the tests would have to switch it on before typing.
      form.onArrive = [](TestForm& self, const host::Event&) { self.edit(); };
    });
    form_ = &openForm(QStringLiteral("Grid.FDL"));
    // The cast gives null if the object's widget is of another class; the assertion then fails the
    // set-up and gtest does not run the test body.
    frame_ = qobject_cast<host::TableFrame*>(form_->object(QStringLiteral("MAKERS")).widget());
    ASSERT_NE(frame_, nullptr);
  }

  // Types into a cell as a user does: F2, the keys, Return.
  void typeCell(int row, int column, const QString& text) {
    // Moving to another row leaves the one before it, so fill all cells of a row before typing
    // into the next.
    frame_->setCurrentIndex(frame_->model()->index(row, column));
    QTest::keyClick(frame_, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    // An editor used for an earlier cell may still be a child of the frame, so the visible one is
    // taken.
    for (QLineEdit* candidate : frame_->findChildren<QLineEdit*>()) {
      if (candidate->isVisible()) editor = candidate;
    }
    // A failed assertion here returns from typeCell only; the calling test is marked as failed but
    // goes on.
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  QString cell(int row, int column) const { return frame_->model()->index(row, column).data().toString(); }

  TestForm* form_ = nullptr;
  host::TableFrame* frame_ = nullptr;
};

TEST_F(TableFrameTest, NewRowIsPostedInUpperCaseWhenTheUserLeavesIt) {
  EXPECT_EQ(frame_->model()->rowCount(), 2);  // the record and the empty last row
  typeCell(1, 0, QStringLiteral("dcx"));      // the third character does not go in
  typeCell(1, 1, QStringLiteral("dow corning"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("DC"));
  EXPECT_EQ(cell(1, 1), QStringLiteral("DOW CORNIN"));        // Name is Alpha 10
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")).size(), 1);  // not posted while on the row
  // From row 1 to row 0: leaving the row is what posts it.
  QTest::keyClick(frame_, Qt::Key_Up);
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")),
            QList<QStringList>({{QStringLiteral("BX"), QStringLiteral("BAXTER")},
                                {QStringLiteral("DC"), QStringLiteral("DOW CORNIN")}}));
  // BX, DC and a new empty last row.
  EXPECT_EQ(frame_->model()->rowCount(), 3);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(TableFrameTest, ClosingTheFormPostsTheRowBeingTyped) {
  typeCell(0, 1, QStringLiteral("baxter inc"));
  // Row 0 is changed and left, then row 1 gets an editor that no Return ever ends, so closing has
  // to take over the editor's text before it posts the row.
  frame_->setCurrentIndex(frame_->model()->index(1, 0));
  QTest::keyClick(frame_, Qt::Key_F2);
  QLineEdit* editor = nullptr;
  for (QLineEdit* candidate : frame_->findChildren<QLineEdit*>()) {
    if (candidate->isVisible()) editor = candidate;
  }
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("mg"));  // the editor is still open
  ASSERT_TRUE(form_->close());
  EXPECT_EQ(
      records(QStringLiteral("MAKERS.DB")),
      QList<QStringList>({{QStringLiteral("BX"), QStringLiteral("BAXTER INC")}, {QStringLiteral("MG"), QString()}}));
}

TEST_F(TableFrameTest, RefusedRowKeepsTheUsersTextUntilPutRightOrDropped) {
  // The picture turns this into BX, so the clash with the stored key shows up when the row is
  // posted, not while typing.
  typeCell(1, 0, QStringLiteral("bx"));  // the key BX exists
  typeCell(1, 1, QStringLiteral("copy"));
  QTest::keyClick(frame_, Qt::Key_Up);
  settle();
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: "))) << boxes().first().toStdString();
  EXPECT_EQ(frame_->currentIndex().row(), 1);  // back on the refused row
  EXPECT_EQ(cell(1, 0), QStringLiteral("BX"));
  EXPECT_EQ(cell(1, 1), QStringLiteral("COPY"));
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")).size(), 1);

  EXPECT_FALSE(form_->close());  // asked whether to drop the row; the default keeps it
  EXPECT_TRUE(form_->runtime() != nullptr);
  ASSERT_EQ(questions().size(), 1);
  EXPECT_TRUE(questions().first().endsWith(QStringLiteral("-> Keep Editing"))) << questions().first().toStdString();
  EXPECT_EQ(cell(1, 1), QStringLiteral("COPY"));

  QTest::keyClick(frame_, Qt::Key_Escape);  // drops the row's changes
  // Two rows again, BX and the empty last one, so the next close has nothing to ask about.
  EXPECT_EQ(frame_->model()->rowCount(), 2);
  EXPECT_TRUE(form_->close());
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")).size(), 1);
}

TEST_F(TableFrameTest, CtrlDeleteDeletesAndInsertStartsANewRow) {
  EXPECT_TRUE(frame_->toolTip().contains(QStringLiteral("Ctrl+Delete")));
  frame_->setCurrentIndex(frame_->model()->index(0, 0));
  QTest::keyClick(frame_, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(records(QStringLiteral("MAKERS.DB")).isEmpty());
  // The one row left is the empty last row.
  EXPECT_EQ(frame_->model()->rowCount(), 1);
  QTest::keyClick(frame_, Qt::Key_Insert);
  EXPECT_EQ(frame_->currentIndex().row(), 0);
  EXPECT_TRUE(frame_->isEditing());
}

TEST_F(TableFrameTest, RowLockedElsewhereIsReportedAndNothingTypedIsLost) {
  // A second cursor in the same process stands for the other user; it holds the lock on the
  // table's only record until unlockRecord.
  host::tCursor other;
  ASSERT_TRUE(other.open(QStringLiteral("MAKERS.DB")));
  ASSERT_TRUE(other.edit());
  ASSERT_TRUE(other.lockRecord());
  typeCell(0, 1, QStringLiteral("changed"));
  ASSERT_EQ(boxes().size(), 1);  // told at once that the record is locked
  EXPECT_EQ(cell(0, 1), QStringLiteral("CHANGED"));
  QTest::keyClick(frame_, Qt::Key_Down);  // cannot post while the lock is held
  settle();
  EXPECT_EQ(boxes().size(), 2);
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")).first().at(1), QStringLiteral("BAXTER"));
  EXPECT_EQ(cell(0, 1), QStringLiteral("CHANGED"));
  ASSERT_TRUE(other.unlockRecord());
  // The first Down was refused and left the user on row 0, so the same key tries the post again.
  QTest::keyClick(frame_, Qt::Key_Down);
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")).first().at(1), QStringLiteral("CHANGED"));
}

TEST_F(TableFrameTest, RowsOtherUsersPostShowWhenTheUserMoves) {
  host::tCursor other;
  ASSERT_TRUE(other.open(QStringLiteral("MAKERS.DB")));
  ASSERT_TRUE(other.edit());
  ASSERT_TRUE(other.insertRecord());
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Abbrev"), QStringLiteral("AA")));
  ASSERT_TRUE(other.updateRecord());
  frame_->setCurrentIndex(frame_->model()->index(0, 0));
  QTest::keyClick(frame_, Qt::Key_Down);
  // AA, BX and the empty last row; AA sorts before BX and so takes row 0.
  EXPECT_EQ(frame_->model()->rowCount(), 3);
  EXPECT_EQ(cell(0, 0), QStringLiteral("AA"));
}

// Keys that differ only in case ("AC" and "Ac") are two records: a change or a delete
// of either reaches that one, though a search without regard to case finds both.
TEST_F(TableFrameTest, KeysThatFoldAlikeAreEachWrittenAndDeletedAsThemselves) {
  host::tCursor other;
  ASSERT_TRUE(other.open(QStringLiteral("MAKERS.DB")) && other.edit());
  for (const char* key : {"AC", "Ac"}) {
    ASSERT_TRUE(other.insertRecord() && other.setFieldValue(QStringLiteral("Abbrev"), QLatin1String(key)) &&
                other.setFieldValue(QStringLiteral("Name"), QLatin1String(key)) && other.updateRecord())
        << other.errorText().toStdString();
  }
  ASSERT_TRUE(other.close());
  frame_->setCurrentIndex(frame_->model()->index(0, 0));
  QTest::keyClick(frame_, Qt::Key_Down);  // the new rows show
  auto rowOf = [&](const QString& key) {
    for (int row = 0; row < frame_->model()->rowCount(); ++row)
      if (cell(row, 0) == key) return row;
    return -1;
  };
  auto typed = [](const QString& key) { return key == QLatin1String("Ac") ? "lower" : "upper"; };
  auto nameOf = [&](const QString& key) {
    for (const QStringList& record : records(QStringLiteral("MAKERS.DB")))
      if (record.first() == key) return record.value(1).toStdString();
    return std::string("(no record)");
  };
  for (const QString& key : {QStringLiteral("Ac"), QStringLiteral("AC")}) {
    SCOPED_TRACE(key.toStdString());
    const int row = rowOf(key);
    ASSERT_GE(row, 0);
    typeCell(row, 1, QStringLiteral("by ") + typed(key));
    QTest::keyClick(frame_, row == 0 ? Qt::Key_Down : Qt::Key_Up);
    settle();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
    EXPECT_TRUE(questions().isEmpty()) << questions().join(QChar('|')).toStdString();
  }
  EXPECT_EQ(nameOf(QStringLiteral("Ac")), "BY LOWER");
  EXPECT_EQ(nameOf(QStringLiteral("AC")), "BY UPPER");
  for (const QString& key : {QStringLiteral("Ac"), QStringLiteral("AC")}) {
    SCOPED_TRACE(key.toStdString());
    const int row = rowOf(key);
    ASSERT_GE(row, 0);
    frame_->setCurrentIndex(frame_->model()->index(row, 0));
    const qsizetype before = records(QStringLiteral("MAKERS.DB")).size();
    QTest::keyClick(frame_, Qt::Key_Delete, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
    EXPECT_EQ(nameOf(key), "(no record)");
    EXPECT_EQ(records(QStringLiteral("MAKERS.DB")).size(), before - 1);
  }
  EXPECT_EQ(records(QStringLiteral("MAKERS.DB")),
            QList<QStringList>({{QStringLiteral("BX"), QStringLiteral("BAXTER")}}));
}

}  // namespace
}  // namespace formstest
