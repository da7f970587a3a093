// Text values in the table engine: Alpha sizes counted in characters (code points),
// and text compared after case folding and NFC normalization, by locate and filters.

#include "host/store/store.h"
#include "host/tables/storechoice.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"
#include "tests/host/textlimitcases.h"

namespace host::testing {
namespace {

using textlimits::TextLimitCase;

// TablesTest is already a gtest fixture, so only the parameter interface is added to it.
class TextLimitTest : public TablesTest, public ::testing::WithParamInterface<TextLimitCase> {};

// The case's own size becomes the field's size. A value too long must be refused by setFieldValue
// itself, before any updateRecord, with both counts in the message; one that fits must come back
// unchanged through a fresh cursor.
TEST_P(TextLimitTest, AValueFitsByItsCharactersOrIsRefusedWithTheReason) {
  const TextLimitCase& c = GetParam();
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Title"), FieldType::Alpha, c.size}};
  makeTable(QStringLiteral("LIMITS.DB"), structure);
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("LIMITS.DB")));
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 1));
  if (!textlimits::fits(c)) {
    EXPECT_FALSE(cursor.setFieldValue(2, c.value));
    EXPECT_EQ(cursor.errorText(),
              QStringLiteral("Title: %1 characters, at most %2 fit").arg(textlimits::characters(c.value)).arg(c.size));
    return;
  }
  ASSERT_TRUE(cursor.setFieldValue(2, c.value)) << cursor.errorText().toStdString();
  ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
  ASSERT_TRUE(cursor.close());
  EXPECT_EQ(readAll(QStringLiteral("LIMITS.DB")), (QList<QVariantList>{{1LL, c.value}})) << "stored whole";
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TextLimitTest, ::testing::ValuesIn(textlimits::kTextLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The server's text cannot hold NUL (it would keep what stands before it); every
// write, by a cursor or by an import's bulk writer, refuses it on both stores with
// the words a form's field says, and stores nothing.
TEST_F(TablesTest, ANulIsRefusedByEveryWriteWithTheFormsWords) {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Title"), FieldType::Alpha, 40}};
  makeTable(QStringLiteral("NULS.DB"), structure);
  const QString withNul = QStringLiteral("Has a ") + QChar(0) + QStringLiteral(" NUL");
  const QString refusal = QStringLiteral("Title refuses the NUL character");
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("NULS.DB")));
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 1));
  EXPECT_FALSE(cursor.setFieldValue(2, withNul));
  EXPECT_EQ(cursor.errorText(), refusal);
  cursor.cancelRecord();
  ASSERT_TRUE(cursor.close());

  const std::unique_ptr<StoreTableWriter> writer = newTableWriter();
  ASSERT_TRUE(writer->open(QStringLiteral("NULS.DB"))) << writer->lastError().message().toStdString();
  EXPECT_FALSE(writer->insert({2LL, withNul}));
  EXPECT_TRUE(writer->lastError().message().contains(refusal)) << writer->lastError().message().toStdString();
  writer->rollback();
  EXPECT_TRUE(readAll(QStringLiteral("NULS.DB")).isEmpty());
}

// "É" precomposed (U+00C9) and as E + U+0301 are one text to every comparison.
TEST_F(TablesTest, LocateAndFiltersCompareTextAfterNormalization) {
  // The literal is split because a hex escape takes every hex digit after it: joined, the C of
  // COLE would be read as part of \x89.
  const QString composed = QString::fromUtf8(
      "\xC3\x89"
      "COLE");
  const QString decomposed = QString::fromUtf8(
      "E\xCC\x81"
      "COLE");
  // Records 1 and 3 differ in form and case yet must match each other; record 2, without the
  // accent, must match neither.
  makeTable(QStringLiteral("PEOPLE.DB"), peopleStructure(KeyKind::None),
            {{1, composed, 1}, {2, QStringLiteral("ECOLE"), 2}, {3, decomposed.toLower(), 3}});
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.locate(2, decomposed));
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 1);
  ASSERT_TRUE(cursor.locateNext(2, decomposed));
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 3);
  // The search has passed record 3 and no further match is left.
  EXPECT_FALSE(cursor.locateNext(2, decomposed));

  // Each call sets its filter on the same cursor, which the locates left on record 3; the expected
  // lists start at 1, so scan must begin at the first record.
  const auto visible = [&cursor](const QString& criterion) {
    QList<qint64> ids;
    EXPECT_TRUE(cursor.setGenFilter({{QStringLiteral("Name"), criterion}})) << cursor.errorText().toStdString();
    cursor.scan([&] {
      ids << cursor.fieldValue(1).toLongLong();
      return true;
    });
    return ids;
  };
  EXPECT_EQ(visible(composed), (QList<qint64>{1, 3}));
  // mid(0, 2) takes the E together with its combining accent, two UTF-16 units. With only the E,
  // the pattern would let ECOLE through as well.
  EXPECT_EQ(visible(QStringLiteral("..") + decomposed.mid(0, 2) + QStringLiteral("..")), (QList<qint64>{1, 3}));
  // A list of alternatives long enough to be looked up in a table of its own.
  QStringList many{decomposed};
  // None of the 200 added names is in the table, so the list of 201 must give the same records as
  // the one name alone.
  for (int i = 0; i < 200; ++i) many << QStringLiteral("OTHER %1").arg(i);
  EXPECT_EQ(visible(many.join(QStringLiteral(" OR "))), (QList<qint64>{1, 3}));
}

}  // namespace
}  // namespace host::testing
