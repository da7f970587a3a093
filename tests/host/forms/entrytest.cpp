// What fields and grid cells take as text comes in, by every way it comes: the
// driver's typing, a handler's value, key events as a keyboard sends them, a paste.
// Sizes count characters (code points) and never cut one in half; one-line fields
// and list entries refuse a line break and NUL with the reason. And the detail
// frames' link filter, which must select the rows of a text value read as itself.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "host/forms/entryrule.h"
#include "host/forms/fieldbox.h"
#include "host/forms/formhost.h"
#include "host/forms/tableframe.h"
#include "host/forms/tableframemodel.h"
#include "tests/host/forms/formsfixture.h"
#include "tests/host/textlimitcases.h"

namespace formstest {
namespace {

using textlimits::TextLimitCase;

// Keeps the hints a refused keystroke or paste gives.
class HintRecorder : public host::FormHost {
 public:
  QMdiArea* formArea() override { return nullptr; }
  void maximizeApplication() override {}
  void hideToolBar() override {}
  void quitApplication() override {}
  void hint(const QString& text) override { hints << text; }
  // Kept in the order given. The tests read value(0), which is the first hint, or an empty string
  // when none was given.
  QStringList hints;
};

// A form with a one-line field, a pick list, a several-lines field and a grid over
// an Alpha column of the case's size.
class EntryTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // The host is handed a pointer to a member of the fixture, so TearDown has to take it away
    // before the fixture is destroyed.
    host::setFormHost(&hints_);
  }
  void TearDown() override {
    host::setFormHost(nullptr);
    FormsTest::TearDown();
  }

  // Makes the table before the form that shows it, then opens the form and finds the grid. The
  // table gets no rows, so the first text typed into the grid becomes its first record. The
  // helpers below work only after this call, as they go through form_ and grid_.
  void openEntryForm(int size) {
    makeTable(QStringLiteral("ENTRIES.DB"), structureOf({alpha(QStringLiteral("Entry"), size)}));
    defineForm(QStringLiteral("Entry.FDL"), [](TestForm& form) {
      const auto add = [&form](const char* name, int top, bool multiline, bool pickList) {
        host::FieldSpec design;
        design.name = QString::fromLatin1(name);
        design.rect = QRect(10, top, 300, multiline ? 60 : 24);
        design.multiline = multiline;
        design.pickList = pickList;
        form.addField(design);
      };
      add("Line", 10, false, false);
      add("Pick", 40, false, true);
      add("Lines", 70, true, false);
      host::TableFrameSpec grid;
      grid.name = QStringLiteral("ENTRIES");
      grid.table = QStringLiteral("ENTRIES.DB");
      grid.rect = QRect(10, 140, 300, 120);
      grid.columns = {{QStringLiteral("Entry"), QStringLiteral("Entry"), 250, QString()}};
      form.addTableFrame(grid);
      // Puts the form into edit mode on arrival, so the tests can type at once.
      form.onArrive = [](TestForm& self, const host::Event&) { self.edit(); };
    });
    form_ = &openForm(QStringLiteral("Entry.FDL"));
    // The grid takes its limit from the column's size; the fields have no column behind them and
    // are given the same limit here.
    for (const char* name : {"Line", "Pick", "Lines"}) box(name)->setMaxChars(size);
    grid_ = qobject_cast<host::TableFrame*>(form_->object(QStringLiteral("ENTRIES")).widget());
    ASSERT_NE(grid_, nullptr);
  }

  // For the names "Line", "Pick" and "Lines" only: the cast gives null for any other widget, and
  // callers use the result unchecked.
  host::FieldBox* box(const char* name) {
    return qobject_cast<host::FieldBox*>(form_->object(QString::fromLatin1(name)).widget());
  }
  // The editor that takes the keys: a pick list's is the line edit inside its combo box. Gives
  // null for "Lines", whose editor is a QPlainTextEdit.
  QLineEdit* lineEditor(const char* name) {
    QWidget* editor = box(name)->editor();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(editor);
  }
  // Reads the model, not the table, so it also shows text that is typed but not yet posted.
  QString gridCell() const { return grid_->frameModel()->index(0, 0).data().toString(); }

  HintRecorder hints_;
  TestForm* form_ = nullptr;
  host::TableFrame* grid_ = nullptr;
};

class TextLimitEntryTest : public EntryTest, public ::testing::WithParamInterface<TextLimitCase> {};

// Sends one value through each way in and compares what stays. Character by character, the part
// that fits is kept; a value set or pasted whole into the line is kept or refused as one. With
// size 3 and "ABCD", typing leaves "ABC", while setText and a paste into the line leave nothing.
TEST_P(TextLimitEntryTest, FieldsAndCellsTakeWholeCharactersUpToTheSize) {
  const TextLimitCase& c = GetParam();
  openEntryForm(c.size);
  const bool fits = textlimits::fits(c);
  const QString typed = textlimits::firstCharacters(c.value, c.size);
  // Empty when the value fits, so the same comparisons serve the cases that fit and those that do
  // not.
  const QString tooLong = fits ? QString() : host::tooLongReason(QStringLiteral("Line"), c.size);
  QString reason;

  SCOPED_TRACE("the driver typing into a line, a pick list and several lines");
  for (const char* name : {"Line", "Pick", "Lines"}) {
    EXPECT_EQ(box(name)->typeText(c.value, &reason), fits) << name;
    EXPECT_EQ(box(name)->text(), typed) << name;
    EXPECT_EQ(reason, fits ? QString() : host::tooLongReason(QString::fromLatin1(name), c.size)) << name;
    // Otherwise a reason left by this field could pass for the next one's.
    reason.clear();
  }

  SCOPED_TRACE("a handler's value");
  // Empties what the typing left, so that a refused value can be seen to have put nothing in the
  // field.
  box("Line")->showText(QString());
  EXPECT_EQ(box("Line")->setText(c.value, &reason), fits);
  EXPECT_EQ(box("Line")->text(), fits ? c.value : QString());
  EXPECT_EQ(reason, tooLong);

  SCOPED_TRACE("key events");
  QLineEdit* line = lineEditor("Line");
  line->clear();
  // Emptied after the line is cleared and just before the keys, so the first hint found is one the
  // keys caused.
  hints_.hints.clear();
  typeKeys(line, c.value);
  EXPECT_EQ(line->text(), typed);
  EXPECT_EQ(hints_.hints.value(0), tooLong);

  SCOPED_TRACE("a paste into the line: refused whole when too long");
  line->clear();
  hints_.hints.clear();
  // QLineEdit::insert puts the whole text in as one change, as a paste does, without needing the
  // clipboard.
  line->insert(c.value);
  EXPECT_EQ(line->text(), fits ? c.value : QString());
  EXPECT_EQ(hints_.hints.value(0), tooLong);

  SCOPED_TRACE("a paste into several lines keeps what fits");
  auto* lines = qobject_cast<QPlainTextEdit*>(box("Lines")->editor());
  lines->clear();
  QApplication::clipboard()->setText(c.value);
  lines->paste();
  EXPECT_EQ(lines->toPlainText(), typed);

  SCOPED_TRACE("a grid cell");
  EXPECT_EQ(grid_->typeIntoCell(0, 0, c.value, &reason), fits);
  EXPECT_EQ(gridCell(), typed);
  // The reason names the grid's column here, not a field, so tooLong does not serve.
  EXPECT_EQ(reason, fits ? QString() : host::tooLongReason(QStringLiteral("Entry"), c.size));
  ASSERT_TRUE(grid_->postPending());
  // Read back from the table after posting: exactly one record, holding the shortened text and not
  // the full value.
  EXPECT_EQ(records(QStringLiteral("ENTRIES.DB")), (QList<QStringList>{{typed}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLimitEntryTest, ::testing::ValuesIn(textlimits::kTextLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The texts are QStrings because one of them holds a NUL, at which a plain C string would end.
struct LineCase {
  const char* name;
  QString typed;
  QString held;         // in a one-line field or a cell, typed one character at a time
  QString heldLines;    // in a several-lines field
  const char* refusal;  // what follows the field's name; "" for none
};

// GoogleTest finds this by its parameter type and prints the case's name instead of the struct's
// bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const char* const kLineBreak = " takes a single line: a line break is refused";
const char* const kNul = " refuses the NUL character";
// B is added separately because a hex escape takes in all the hex digits that follow: written in
// one literal, \xA8B would be read as a single escape.
const QString kLineSeparator = QString::fromUtf8("A\xE2\x80\xA8") + QLatin1Char('B');  // U+2028

class LineEntryTest : public EntryTest, public ::testing::WithParamInterface<LineCase> {};

// An empty refusal marks a case that must be accepted. Typing drops just the refused character, so
// "SILICONE\nGEL" leaves "SILICONEGEL" and typeText returns false; the same text inserted whole
// leaves the line empty.
TEST_P(LineEntryTest, OneLineFieldsAndCellsRefuseLineBreaksAndNul) {
  const LineCase& c = GetParam();
  // Longer than any text in the cases, so a refusal here is never about size.
  openEntryForm(40);
  // Builds the full reason, such as "Pick refuses the NUL character", or an empty string for an
  // accepted case.
  const auto refusal = [&c](const char* field) {
    return *c.refusal ? QString::fromLatin1(field) + QString::fromLatin1(c.refusal) : QString();
  };
  QString reason;
  for (const char* name : {"Line", "Pick"}) {
    EXPECT_EQ(box(name)->typeText(c.typed, &reason), !*c.refusal) << name;
    EXPECT_EQ(box(name)->text(), c.held) << name;
    EXPECT_EQ(reason, refusal(name)) << name;
    reason.clear();

    // A paste with a line break is refused whole, and the field says why.
    QLineEdit* line = lineEditor(name);
    line->clear();
    hints_.hints.clear();
    line->insert(c.typed);
    EXPECT_EQ(line->text(), *c.refusal ? QString() : c.typed) << name;
    EXPECT_EQ(hints_.hints.value(0), refusal(name)) << name;
  }
  EXPECT_EQ(box("Line")->setText(c.typed, &reason), !*c.refusal);
  EXPECT_EQ(reason, refusal("Line"));

  // Several lines take the line break (as Qt's text document keeps it), never NUL.
  EXPECT_EQ(box("Lines")->typeText(c.typed, &reason), QLatin1String(c.refusal) != QLatin1String(kNul));
  // A carriage return with its line feed, and U+2028 as well, read back as one "\n".
  EXPECT_EQ(box("Lines")->text(), c.heldLines);
  // The reason from several lines is not compared; it must not be left for the grid's check below.
  reason.clear();

  EXPECT_EQ(grid_->typeIntoCell(0, 0, c.typed, &reason), !*c.refusal);
  EXPECT_EQ(gridCell(), c.held);
  EXPECT_EQ(reason, refusal("Entry"));
}

// The NUL case gives its length, 3, since fromLatin1 would otherwise stop at the NUL and pass just
// "A".
INSTANTIATE_TEST_SUITE_P(Cases, LineEntryTest,
                         ::testing::Values(LineCase{"LineFeed", "SILICONE\nGEL", "SILICONEGEL", "SILICONE\nGEL",
                                                    kLineBreak},
                                           LineCase{"CarriageReturnAndLineFeed", "A\r\nB", "AB", "A\nB", kLineBreak},
                                           LineCase{"LineSeparator", kLineSeparator, "AB", "A\nB", kLineBreak},
                                           LineCase{"Nul", QString::fromLatin1("A\0B", 3), "AB", "AB", kNul},
                                           LineCase{"TabIsNoLineBreak", "A\tB", "A\tB", "A\tB", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A detail frame linked by a text field shows exactly the rows of the master's value,
// whatever the criterion syntax would read in it.
struct LinkCase {
  const char* name;
  // Must stand in kOwners, as the expected row is found by its index there.
  QString value;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkFilterTest : public FormsTest, public ::testing::WithParamInterface<LinkCase> {};

// Values together with the neighbours a misreading would bring in: "AXB" if the dots in "A..B"
// were a wildcard, "A" and "B" if "A, B" or "A OR B" were split, "EDGE" if the leading blank of "
// EDGE" were trimmed. No value may appear twice, or a link would rightly show two rows.
const QStringList kOwners = {
    QStringLiteral("SAY \"HI\""), QStringLiteral("SAY HI"), QStringLiteral("5\" DISK"), QStringLiteral("5"),
    QStringLiteral("A..B"),       QStringLiteral("AXB"),    QStringLiteral("A, B"),     QStringLiteral("A"),
    QStringLiteral("B"),          QStringLiteral("A OR B"), QStringLiteral("X|Y"),      QStringLiteral("CHECK"),
    QStringLiteral("blank"),      QStringLiteral(" EDGE"),  QStringLiteral("EDGE"),     QStringLiteral("C:\\TEMP"),
};

// Numbers the rows by their place in kOwners, links the model to one value and reads back the
// entries shown. "A..B" is at index 4, so the list must be just "ROW 4"; with the dots as a
// wildcard, "ROW 5" of "AXB" would come too.
TEST_P(LinkFilterTest, ShowsTheRowsOfTheValueAsItStands) {
  QList<QVariantList> rows;
  for (int i = 0; i < kOwners.size(); ++i) rows.append({kOwners[i], QStringLiteral("ROW %1").arg(i)});
  // A row with a null owner, which the value "blank" must not find.
  rows.append({QVariant(), QStringLiteral("NO OWNER")});
  makeTable(QStringLiteral("OWNED.DB"),
            structureOf({alpha(QStringLiteral("Owner"), 20), alpha(QStringLiteral("Entry"), 20)}), rows);
  host::TableFrameSpec design;
  design.name = QStringLiteral("OWNED");
  design.table = QStringLiteral("OWNED.DB");
  design.linkField = QStringLiteral("Owner");
  // Entry is the sole column shown, so column 0 below is the row's number text and not the owner.
  design.columns = {{QStringLiteral("Entry"), QStringLiteral("Entry"), 100, QString()}};
  host::TableFrameModel model(design, nullptr);
  ASSERT_TRUE(model.open()) << model.lastError().message().toStdString();
  model.setLinkValue(QStringLiteral("PLAIN"));  // a value before, whose rows must not stay
  model.setLinkValue(GetParam().value);
  EXPECT_TRUE(model.lastError().isOk()) << model.lastError().message().toStdString();
  QStringList shown;
  for (int row = 0; row < model.recordCount(); ++row) shown << model.index(row, 0).data().toString();
  // Compares the whole list, so an extra row fails the test just as a missing one does.
  EXPECT_EQ(shown, QStringList{QStringLiteral("ROW %1").arg(kOwners.indexOf(GetParam().value))});
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkFilterTest,
                         ::testing::Values(LinkCase{"Quotes", "SAY \"HI\""}, LinkCase{"OneQuote", "5\" DISK"},
                                           LinkCase{"Dots", "A..B"}, LinkCase{"CommaBlank", "A, B"},
                                           LinkCase{"Or", "A OR B"}, LinkCase{"Bar", "X|Y"},
                                           LinkCase{"WordBlank", "blank"}, LinkCase{"LeadingBlank", " EDGE"},
                                           LinkCase{"Backslash", "C:\\TEMP"}, LinkCase{"Plain", "AXB"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace formstest
