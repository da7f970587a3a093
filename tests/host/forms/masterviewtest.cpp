// The master data model: bound fields on the current record, computed position and
// count, detail frames that follow the master, edits written when the user leaves
// the record, and a view that takes a cursor's filter and record.

#include <QLineEdit>
#include <QTest>

#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "host/tables/tcursor.h"
#include "tests/host/forms/formsfixture.h"

namespace formstest {
namespace {

// Opens a form on MAIN.DB with a detail frame on DETAIL.DB. Master record 1 has two detail rows,
// record 2 has none and record 3 has one, so a move between any two of them must change what the
// frame shows.
class MasterViewTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // A skip or a failed ASSERT in the base SetUp returns only from that function, so without this
    // check the tables would be made in a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    const host::FieldDef year{QStringLiteral("Year"), host::FieldType::Short, 0};
    makeTable(QStringLiteral("MAIN.DB"),
              structureOf({longInteger(QStringLiteral("ID")), alpha(QStringLiteral("Name"), 10), year},
                          host::KeyKind::Unique, 1),
              {{1, QStringLiteral("ONE"), 1990}, {2, QStringLiteral("TWO"), 0}, {3, QStringLiteral("THREE"), 1993}});
    // ID 1 occurs twice here, so the key is of kind Index, where MAIN.DB has a Unique one.
    makeTable(
        QStringLiteral("DETAIL.DB"),
        structureOf({longInteger(QStringLiteral("ID")), alpha(QStringLiteral("Entry"), 8)}, host::KeyKind::Index, 1),
        {{1, QStringLiteral("A1")}, {1, QStringLiteral("A2")}, {3, QStringLiteral("C1")}});
    defineForm(QStringLiteral("Master.FDL"), [](TestForm& form) {
      form.setMasterTable(QStringLiteral("MAIN.DB"), QStringLiteral("Main"));
      int top = 0;
      // The captures by reference are sound because add is used only while this builder runs.
      // Since top grows before it is used, the five fields sit at 26, 52, 78, 104 and 130, two
      // pixels apart.
      auto add = [&form, &top](const QString& name, const QString& bound, host::FieldSpec::Computed computed) {
        host::FieldSpec design;
        design.name = name;
        design.boundField = bound;
        design.computed = computed;
        // Computed fields have no bound field to write to, and ID is the key that links the detail
        // rows, so these stay read-only even after edit().
        design.readOnly = name == QLatin1String("ID") || computed != host::FieldSpec::Computed::None;
        design.rect = QRect(5, top += 26, 200, 24);
        form.addField(design);
      };
      add(QStringLiteral("ID"), QStringLiteral("ID"), host::FieldSpec::Computed::None);
      add(QStringLiteral("Name"), QStringLiteral("Name"), host::FieldSpec::Computed::None);
      add(QStringLiteral("Year"), QStringLiteral("Year"), host::FieldSpec::Computed::None);
      add(QStringLiteral("Record_Number"), QString(), host::FieldSpec::Computed::RecordNumber);
      add(QStringLiteral("Number_of_Records"), QString(), host::FieldSpec::Computed::RecordCount);
      host::TableFrameSpec detail;
      detail.name = QStringLiteral("DETAIL");
      detail.table = QStringLiteral("DETAIL.DB");
      // The frame shows the rows whose ID equals that of the master record. ID is not among the
      // columns, so a new row has to get it from the master.
      detail.linkField = QStringLiteral("ID");
      detail.rect = QRect(220, 5, 150, 150);
      detail.columns = {{QStringLiteral("Entry"), QStringLiteral("Entry"), 120, QStringLiteral("*!")}};
      form.addTableFrame(detail);
    });
    form_ = &openForm(QStringLiteral("Master.FDL"));
    detail_ = qobject_cast<host::TableFrame*>(form_->object(QStringLiteral("DETAIL")).widget());
    ASSERT_NE(detail_, nullptr);
  }

  // Reads what the form holds, including text not yet written; records() reads the table through a
  // cursor of its own. Comparing the two shows whether an edit has been posted.
  QString shown(const QString& name) { return host::displayText(form_->value(name)); }
  QStringList detailRows() {
    QStringList rows;
    host::TableFrameModel* model = detail_->frameModel();
    // Column 0 is Entry, the frame's only column.
    for (int i = 0; i < model->recordCount(); ++i) rows.append(model->index(i, 0).data().toString());
    return rows;
  }
  // Replaces the editor's text with real key events. Call edit() on the form first: a read-only
  // line edit ignores typed keys.
  void type(const QString& field, const QString& text) {
    auto* editor = qobject_cast<QLineEdit*>(form_->object(field).editor());
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, text);
  }

  // Valid only while the form is open; after close() a test reads the tables or sets this to the
  // next form.
  TestForm* form_ = nullptr;
  host::TableFrame* detail_ = nullptr;
};

TEST_F(MasterViewTest, MovesShowEachRecordWithItsDetailRows) {
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("ONE"));
  EXPECT_EQ(form_->value(QStringLiteral("Record_Number")), QVariant(qint64(1)));
  EXPECT_EQ(form_->value(QStringLiteral("Number_of_Records")), QVariant(qint64(3)));
  EXPECT_EQ(detailRows(), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));

  // One move, the result it should return and the state it should leave, whether or not it went
  // anywhere.
  struct Step {
    std::function<bool()> move;
    bool moved;
    const char* name;
    int position;
    QStringList details;
  };
  // The steps share one form and each starts where the one before ended, so their order matters:
  // from record 1 the positions run 2, 3, 3, 1, 1, 2. The two refused moves, past the last record
  // and before the first, must leave record and details as they were.
  const QList<Step> steps = {
      {[this] { return form_->nextRecord(); }, true, "TWO", 2, {}},
      {[this] { return form_->end(); }, true, "THREE", 3, {QStringLiteral("C1")}},
      {[this] { return form_->nextRecord(); }, false, "THREE", 3, {QStringLiteral("C1")}},
      {[this] { return form_->home(); }, true, "ONE", 1, {QStringLiteral("A1"), QStringLiteral("A2")}},
      {[this] { return form_->priorRecord(); }, false, "ONE", 1, {QStringLiteral("A1"), QStringLiteral("A2")}},
      {[this] { return form_->moveToRecNo(2); }, true, "TWO", 2, {}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.move(), step.moved) << step.name;
    EXPECT_EQ(shown(QStringLiteral("Name")).toStdString(), step.name);
    EXPECT_EQ(form_->value(QStringLiteral("Record_Number")), QVariant(qint64(step.position))) << step.name;
    EXPECT_EQ(detailRows(), step.details) << step.name;
  }
}

TEST_F(MasterViewTest, EditsAreWrittenWhenTheUserLeavesTheRecordOrClosesTheForm) {
  EXPECT_TRUE(
      qobject_cast<QLineEdit*>(form_->object(QStringLiteral("Name")).editor())->isReadOnly());  // not yet in edit mode
  ASSERT_TRUE(form_->edit());
  EXPECT_TRUE(qobject_cast<QLineEdit*>(form_->object(QStringLiteral("ID")).editor())->isReadOnly());
  type(QStringLiteral("Name"), QStringLiteral("renamed one"));  // Alpha 10 takes ten
  // The typed text has eleven characters, so the last e is cut off.
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("renamed on"));
  // Still the old name: typing changes only the form, and the move below does the writing.
  EXPECT_EQ(records(QStringLiteral("MAIN.DB")).first().at(1), QStringLiteral("ONE"));
  ASSERT_TRUE(form_->end());
  EXPECT_EQ(records(QStringLiteral("MAIN.DB")).first().at(1), QStringLiteral("renamed on"));

  // A detail row added on record 3 takes its ID.
  QString reason;
  // Record 3 has one detail, C1 in row 0, so row 1 is the new row after it.
  ASSERT_TRUE(detail_->typeIntoCell(1, 0, QStringLiteral("c2"), &reason)) << reason.toStdString();
  type(QStringLiteral("Year"), QStringLiteral("1994"));
  // Two changes are pending in two tables, the detail row and the master's Year, and closing has
  // to write both.
  ASSERT_TRUE(form_->close());
  // The row typed as c2 is stored as C2, and with ID 3 it comes last in the table.
  EXPECT_EQ(records(QStringLiteral("DETAIL.DB")).last(), QStringList({QStringLiteral("3"), QStringLiteral("C2")}));
  EXPECT_EQ(records(QStringLiteral("MAIN.DB")).last(),
            QStringList({QStringLiteral("3"), QStringLiteral("THREE"), QStringLiteral("1994")}));
}

TEST_F(MasterViewTest, RefusedValueStaysOnScreenAndStopsTheMove) {
  ASSERT_TRUE(form_->edit());
  // Year is a Short, so this text has no value that could be stored; the editor still takes it,
  // and the refusal comes with the move.
  type(QStringLiteral("Year"), QStringLiteral("19x0"));
  EXPECT_FALSE(form_->nextRecord());
  // ASSERT, because first() below must not be called on an empty list.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: "))) << boxes().first().toStdString();
  EXPECT_EQ(shown(QStringLiteral("Year")), QStringLiteral("19x0"));
  EXPECT_EQ(form_->value(QStringLiteral("Record_Number")), QVariant(qint64(1)));
  // Closing has to write the record too, so it is refused for the same reason and the form stays
  // open for the correction.
  EXPECT_FALSE(form_->close());
  type(QStringLiteral("Year"), QStringLiteral("1991"));
  EXPECT_TRUE(form_->nextRecord());
  EXPECT_EQ(records(QStringLiteral("MAIN.DB")).first().at(2), QStringLiteral("1991"));
}

TEST_F(MasterViewTest, ViewTakesTheCursorsFilterAndFollowsOtherUsersPosts) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("MAIN.DB")));
  // Leaves records 1 and 3 of the three. The cursor then stands on ID 3, which is position 2 in
  // the view though it is record 3 of the table, and the form must take over both the filter and
  // that position.
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("ID"), QStringLiteral("1 OR 3")}}));
  ASSERT_TRUE(cursor.end());
  ASSERT_TRUE(form_->dmResync(QStringLiteral("Main"), cursor));
  EXPECT_EQ(form_->value(QStringLiteral("Number_of_Records")), QVariant(qint64(2)));
  EXPECT_EQ(form_->value(QStringLiteral("Record_Number")), QVariant(qint64(2)));
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("THREE"));
  EXPECT_EQ(detailRows(), QStringList({QStringLiteral("C1")}));
  // The form's master was named Main in setMasterTable; any other name is refused.
  EXPECT_FALSE(form_->dmResync(QStringLiteral("Elsewhere"), cursor));

  // Another user adds a record: the whole table's record 4 is hidden by the filter,
  // so moving to it drops the filter.
  host::tCursor other;
  ASSERT_TRUE(other.open(QStringLiteral("MAIN.DB")));
  ASSERT_TRUE(other.edit());
  ASSERT_TRUE(other.insertRecord());
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("ID"), 4));
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Name"), QStringLiteral("FOUR")));
  ASSERT_TRUE(other.updateRecord());
  // The record added meanwhile does not show in the count, which stays at 2 as long as the filter
  // holds.
  EXPECT_TRUE(form_->moveToRecord(1));  // visible: position 1 of the filtered view
  EXPECT_EQ(form_->value(QStringLiteral("Number_of_Records")), QVariant(qint64(2)));
  EXPECT_TRUE(form_->moveToRecord(4));
  EXPECT_EQ(shown(QStringLiteral("Name")), QStringLiteral("FOUR"));
  EXPECT_EQ(form_->value(QStringLiteral("Number_of_Records")), QVariant(qint64(4)));

  // The form stands on ID 4, the last record until now. ID 5 sorts right after it, so nextRecord()
  // succeeds only if the view notices the new post.
  ASSERT_TRUE(other.insertRecord());
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("ID"), 5));
  ASSERT_TRUE(other.updateRecord());
  EXPECT_TRUE(form_->nextRecord());
  EXPECT_EQ(form_->value(QStringLiteral("Number_of_Records")), QVariant(qint64(5)));
  EXPECT_EQ(shown(QStringLiteral("ID")), QStringLiteral("5"));
}

// An edit in a view narrowed by a filter writes the record on screen: by its key in
// a keyed table, by its position among the view's records where equal records
// can only be told apart that way.
TEST_F(MasterViewTest, EditInAFilteredViewWritesTheRecordShown) {
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("MAIN.DB")));
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("ID"), QStringLiteral("1 OR 3")}}));
  // Puts the view on its second record, ID 3. A write that took view position 2 for a table
  // position would change TWO instead.
  ASSERT_TRUE(cursor.end());
  ASSERT_TRUE(form_->dmResync(QStringLiteral("Main"), cursor));
  ASSERT_TRUE(form_->edit());
  type(QStringLiteral("Year"), QStringLiteral("1995"));
  // The move is what posts the edit; the table is read only after it.
  ASSERT_TRUE(form_->home());
  EXPECT_EQ(records(QStringLiteral("MAIN.DB")),
            (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("ONE"), QStringLiteral("1990")},
                                {QStringLiteral("2"), QStringLiteral("TWO"), QStringLiteral("0")},
                                {QStringLiteral("3"), QStringLiteral("THREE"), QStringLiteral("1995")}}));
  // Frees handle_, which openForm uses again for the second form.
  ASSERT_TRUE(form_->close());

  // Unkeyed, the first and the third record alike; the filter shows those two.
  const host::FieldDef year{QStringLiteral("Year"), host::FieldType::Short, 0};
  // structureOf gets no key here, so its default of none applies and the table takes the two equal
  // records.
  makeTable(QStringLiteral("LOG.DB"),
            structureOf({longInteger(QStringLiteral("ID")), alpha(QStringLiteral("Name"), 10), year}),
            {{7, QStringLiteral("SAME"), 1990}, {8, QStringLiteral("SAME"), 1990}, {7, QStringLiteral("SAME"), 1990}});
  defineForm(QStringLiteral("Log.FDL"), [](TestForm& form) {
    form.setMasterTable(QStringLiteral("LOG.DB"), QStringLiteral("Log"));
    host::FieldSpec design;
    design.name = design.boundField = QStringLiteral("Year");
    design.rect = QRect(5, 5, 200, 24);
    form.addField(design);
  });
  form_ = &openForm(QStringLiteral("Log.FDL"));
  host::tCursor log;
  ASSERT_TRUE(log.open(QStringLiteral("LOG.DB")));
  ASSERT_TRUE(log.setGenFilter({{QStringLiteral("ID"), QStringLiteral("7")}}));
  // The second record of the view is the third of the table. Writing to the first match by value
  // would give 1999, 1990, 1990, and using the view's position in the table would give 1990, 1999,
  // 1990; only 1990, 1990, 1999 is right.
  ASSERT_TRUE(log.end());
  ASSERT_TRUE(form_->dmResync(QStringLiteral("Log"), log));
  ASSERT_TRUE(form_->edit());
  type(QStringLiteral("Year"), QStringLiteral("1999"));
  ASSERT_TRUE(form_->home());
  QStringList years;
  // Item 2 of each record is its third field, Year.
  for (const QStringList& record : records(QStringLiteral("LOG.DB"))) years << record.at(2);
  EXPECT_EQ(years, (QStringList{QStringLiteral("1990"), QStringLiteral("1990"), QStringLiteral("1999")}));
}

}  // namespace
}  // namespace formstest
