// Fields: pictures as the user types, values set by handlers, pick lists and their
// data sources, and the order in which open handlers run.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "host/session.h"
#include "tests/host/forms/formsfixture.h"

namespace formstest {
namespace {

host::FieldSpec field(const QString& name, const QString& picture, bool multiline = false, bool pickList = false) {
  host::FieldSpec design;
  design.name = name;
  design.rect = QRect(10, 10, 300, multiline ? 60 : 24);
  design.picture = picture;
  design.multiline = multiline;
  design.pickList = pickList;
  return design;
}

struct TypingCase {
  const char* name;
  const char* picture;
  bool multiline;
  bool pickList;
  const char* typed;
  const char* held;
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class PictureTyping : public FormsTest, public ::testing::WithParamInterface<TypingCase> {};

// Each character goes through the picture as it is typed (real key events).
TEST_P(PictureTyping, FieldHoldsWhatThePictureLetsThrough) {
  const TypingCase c = GetParam();
  defineForm(QStringLiteral("Typing.FDL"), [c](TestForm& form) {
    form.addField(field(QStringLiteral("Target"), QString::fromUtf8(c.picture), c.multiline, c.pickList));
  });
  TestForm& form = openForm(QStringLiteral("Typing.FDL"));
  QWidget* editor = form.object(QStringLiteral("Target")).editor();
  ASSERT_NE(editor, nullptr);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) editor = combo->lineEdit();
  typeKeys(editor, QString::fromUtf8(c.typed));
  EXPECT_EQ(form.value(QStringLiteral("Target")).toString().toStdString(), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureTyping,
    ::testing::Values(TypingCase{"UpperLine", "*!", false, false, "pleadings, sample", "PLEADINGS, SAMPLE"},
                      TypingCase{"UpperKeepsMarks", "*!", false, false, "dr. jones' 12", "DR. JONES' 12"},
                      TypingCase{"UpperLines", "*!", true, false, "see also vol 2", "SEE ALSO VOL 2"},
                      TypingCase{"UpperPickList", "*!", false, true, "gel bleed", "GEL BLEED"},
                      // A letter beyond the BMP upper-cases too (Deseret).
                      TypingCase{"UpperBeyondTheBmp", "*!", false, false, "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
                      TypingCase{"DigitsDropALetter", "{##}", false, false, "1a2", "12"},
                      TypingCase{"TwoDigits", "{##}", false, false, "123", "12"},
                      TypingCase{"FourDigits", "{####}", false, false, "19967", "1996"},
                      // Digits of other scripts are not the digits of a date.
                      TypingCase{"ArabicIndicDigitsRefused", "{##}", false, false, "\xD9\xA1\xD9\xA2", ""},
                      TypingCase{"FullwidthDigitRefused", "{####}", false, false,
                                 "\xEF\xBC\x91"
                                 "9",
                                 "9"},
                      TypingCase{"NoPicture", "", false, false, "Mixed Case", "Mixed Case"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormsTest, SetValueAppliesThePictureAndRefusesWhatItCannotHold) {
  defineForm(QStringLiteral("Values.FDL"), [](TestForm& form) {
    form.addField(field(QStringLiteral("Title"), QStringLiteral("*!")));
    auto year = field(QStringLiteral("Year"), QStringLiteral("{####}"));
    year.rect.moveTop(40);
    form.addField(year);
  });
  TestForm& form = openForm(QStringLiteral("Values.FDL"));
  EXPECT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("pleadings")));
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), QStringLiteral("PLEADINGS"));
  EXPECT_TRUE(form.setValue(QStringLiteral("Year"), 1996));
  host::FormObject year = form.object(QStringLiteral("Year"));
  EXPECT_FALSE(year.setValue(QStringLiteral("19a6")));
  EXPECT_FALSE(year.errorText().isEmpty());
  EXPECT_EQ(form.value(QStringLiteral("Year")).toString(), QStringLiteral("1996"));  // unchanged
  EXPECT_TRUE(form.setValue(QStringLiteral("Title"), QString()));
  EXPECT_FALSE(form.value(QStringLiteral("Title")).isValid());  // blank reads as null
  EXPECT_FALSE(form.object(QStringLiteral("NoSuchObject")).isValid());
}

// The list's own open sets its source; the host passes that open on to the form's
// open with the list's name, then runs the form's own open and arrive.
TEST_F(FormsTest, PickListFillsFromItsSourceEachTimeTheFormOpens) {
  makeTable(QStringLiteral("ITEMTYPE.DB"),
            structureOf({alpha(QStringLiteral("ItemType"), 40)}, host::KeyKind::Unique, 1),
            {{QStringLiteral("PLEADINGS")}, {QStringLiteral("ARTICLE,MEDICAL")}});
  defineForm(QStringLiteral("Lists.FDL"), [](TestForm& form) {
    auto types = field(QStringLiteral("DocumentType"), QString(), false, true);
    types.entries = {QStringLiteral("STORED WITH THE FORM")};
    types.listOpen = [](host::FormObject& list) { list.setDataSource(QStringLiteral("[ItemType.ItemType]")); };
    form.addField(types);
    auto makers = field(QStringLiteral("Manuf1"), QString(), false, true);
    makers.rect.moveTop(40);
    makers.entries = {QStringLiteral("BM")};
    makers.listOpen = [](host::FormObject& list) { list.setDataSource(QStringLiteral("[ManuList.ManuAbbrev]")); };
    form.addField(makers);
  });
  TestForm& form = openForm(QStringLiteral("Lists.FDL"));
  EXPECT_EQ(form.events, QStringList({QStringLiteral("open:DocumentType"), QStringLiteral("open:Manuf1"),
                                      QStringLiteral("open"), QStringLiteral("arrive")}));
  EXPECT_EQ(form.object(QStringLiteral("DocumentType")).entries(),
            QStringList({QStringLiteral("ARTICLE,MEDICAL"), QStringLiteral("PLEADINGS")}));
  // "MANULIST.DB" does not exist: the list opens empty, and one box says so.
  EXPECT_TRUE(form.object(QStringLiteral("Manuf1")).entries().isEmpty());
  // The catalogue is named by its folder, or on a server by its schema.
  const QString where = onServerStore() ? QStringLiteral("schema ") + server_.schema()
                                        : QDir::toNativeSeparators(host::Session::current().workDir());
  EXPECT_EQ(boxes(), QStringList({QStringLiteral("ERROR: Table MANULIST.DB does not exist\nin ") + where}));
  EXPECT_FALSE(form.value(QStringLiteral("DocumentType")).isValid());
  ASSERT_TRUE(form.close());
  settle();

  makeTable(QStringLiteral("MANULIST.DB"), structureOf({alpha(QStringLiteral("ManuAbbrev"), 2)}),
            {{QStringLiteral("DC")}});
  host::FormHandle again;
  ASSERT_TRUE(again.open(QStringLiteral("lists.fdl")));  // any case
  EXPECT_EQ(again.object(QStringLiteral("Manuf1")).entries(), QStringList({QStringLiteral("DC")}));
}

}  // namespace
}  // namespace formstest
