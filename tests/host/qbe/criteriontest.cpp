// Criteria as SQL conditions: every case runs the translated condition on a real
// SQLite table and compares the rows it lets through, so a wrong reading of the
// syntax, of case or of quoting shows as a wrong row set. With
// QUENNET_TEST_STORE=server the same rows are a table on the test server and each
// criterion is a cursor's filter there, translated by the server's dialect.

#include <gtest/gtest.h>

#include <set>

#include "host/criteria/criterion.h"
#include "host/criteria/criterionparser.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/folderdialect.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/values/textfold.h"
#include "servercatalogue.h"

namespace {

using host::Database;
using host::FieldType;
using host::Statement;
using host::StatusCode;
using host::qbe::SqlCondition;

// Rows of the fixture: number (also the row's name) and text.
struct Row {
  int number;
  const char* text;  // nullptr: blank
};

// The expected sets below name these rows by number, so a new or changed text has to be checked
// against each case. Row 16 is the only blank one; a row 20 would have to join kAllTexts and the
// full lists of the two cases that set no condition. QuotedValueReadsAsItself also needs the texts
// to stay distinct after case folding.
const Row kRows[] = {
    {1, "SILICONE IMPLANT"}, {2, "silicone gel rupture"},
    {3, "PLEADINGS"},        {4, "PLEADINGS, SAMPLE"},
    {5, "EXPERTS, DEFENSE"}, {6, "ARTICLE,MEDICAL"},
    {7, "MEDICAL ARTICLE"},  {8, "PIPE | BAR"},
    {9, "SAY \"HI\" TWICE"}, {10, "PRIMARY SJOGREN'S SYNDROME"},
    {11, "étude clinique"},  {12, "STRAßE 5"},
    {13, "U.S. v. SMITH"},   {14, "A..B"},
    {15, "BLACK OR WHITE"},  {16, nullptr},
    {17, "ÉTUDE"},           {18, "A, B, C"},
    {19, ".5 MM"},
};

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

// Holds the rows either in an SQLite table in memory or in a server table and hides the difference
// behind select(), so that one list of cases serves both.
class CriterionTest : public testing::Test {
 protected:
  void SetUp() override {
    if (onServerStore()) {
      // A fatal failure or a skip in this helper leaves only the helper, so SetUp must return
      // right after it; googletest then does not run the test body.
      makeServerTable();
      return;
    }
    host::Status status;
    // The database lives only as long as db_'s connection, so each test starts from the fixture's
    // rows alone.
    ASSERT_TRUE(db_.open(QStringLiteral(":memory:"), Database::Mode::Create, &status))
        << status.message().toStdString();
    ASSERT_TRUE(db_.exec(QStringLiteral("CREATE TABLE records(\"N\" INTEGER, \"T\" TEXT)"), &status));
    Statement insert(db_, QStringLiteral("INSERT INTO records VALUES(?, ?)"));
    for (const Row& row : kRows) {
      // The statement is prepared once and run for each row; it has to go back to its start before
      // SQLite takes new values for it.
      insert.reset();
      insert.bind(1, row.number);
      insert.bind(2, row.text ? QVariant(QString::fromUtf8(row.text)) : QVariant());
      // An INSERT gives no row, so step() is false after a success and after an error alike;
      // done() tells the two apart.
      ASSERT_FALSE(insert.step());
      ASSERT_TRUE(insert.done());
    }
  }

  void makeServerTable() {
    if (!host::testing::ServerCatalogue::serverRuns())
      GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
    host::Status why;
    ASSERT_TRUE(server_.open(&why)) << why.message().toStdString();
    host::TableStructure structure;
    structure.fields = {{QStringLiteral("N"), FieldType::LongInteger, 0}, {QStringLiteral("T"), FieldType::Alpha, 60}};
    host::Table table(kServerTable);
    ASSERT_TRUE(table.create(structure)) << table.lastError().message().toStdString();
    host::tCursor cursor;
    ASSERT_TRUE(cursor.open(kServerTable) && cursor.edit());
    for (const Row& row : kRows) {
      ASSERT_TRUE(cursor.insertRecord() && cursor.setFieldValue(1, qint64(row.number)));
      if (row.text) {
        ASSERT_TRUE(cursor.setFieldValue(2, QString::fromUtf8(row.text)));
      }
      ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
    }
  }
  // Sets the criterion as the cursor's filter on the field that the type picks, T for Alpha and N
  // otherwise, and collects N of each record that the scan visits. The checks are EXPECT because
  // googletest's ASSERT macros cannot be used in a function that returns a value.
  std::set<int> selectOnServer(const QString& criterion, FieldType type) {
    std::set<int> numbers;
    host::tCursor cursor;
    EXPECT_TRUE(cursor.open(kServerTable)) << cursor.errorText().toStdString();
    EXPECT_TRUE(
        cursor.setGenFilter({{type == FieldType::Alpha ? QStringLiteral("T") : QStringLiteral("N"), criterion}}))
        << criterion.toStdString() << ": " << cursor.errorText().toStdString();
    EXPECT_TRUE(cursor.scan([&] {
      numbers.insert(int(cursor.fieldValue(1).toLongLong()));
      return true;
    })) << criterion.toStdString()
        << ": " << cursor.errorText().toStdString();
    return numbers;
  }

  // The numbers of the rows that the criterion on column T (Alpha) or N lets through.
  std::set<int> select(const QString& criterion, FieldType type) {
    if (server_.store()) return selectOnServer(criterion, type);
    SqlCondition condition;
    host::Status status;
    // The prefix r matches the alias in the SELECT below. The condition is built around this
    // column text, so the two have to change together.
    const QString column = type == FieldType::Alpha ? QStringLiteral("r.\"T\"") : QStringLiteral("r.\"N\"");
    EXPECT_TRUE(
        host::qbe::translateCriterion(criterion, column, type, host::FolderDialect::instance(), &condition, &status))
        << criterion.toStdString() << ": " << status.message().toStdString();
    // Empty SQL stands for no condition, and a bare WHERE would be a syntax error, so the keyword
    // is added only when there is something to follow it.
    const QString where = condition.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql;
    Statement query(db_, QStringLiteral("SELECT r.\"N\" FROM records AS r") + where);
    EXPECT_TRUE(query.isValid()) << condition.sql.toStdString();
    for (int i = 0; i < condition.parameters.size(); ++i) query.bind(i + 1, condition.parameters[i]);
    std::set<int> numbers;
    while (query.step()) numbers.insert(static_cast<int>(query.integer(0)));
    // The loop also ends when a step fails; without this check a broken query would pass for one
    // that found fewer rows.
    EXPECT_TRUE(query.done()) << condition.sql.toStdString();
    return numbers;
  }

  static constexpr const char* kServerTable = "ROWS.DB";
  Database db_;
  host::testing::ServerCatalogue server_;  // open only on the server store
};

struct SelectCase {
  const char* name;
  const char* criterion;
  std::set<int> rows;
};

// Googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the type; without it a failure would show the bytes of the struct.
void PrintTo(const SelectCase& c, std::ostream* out) { *out << c.criterion; }

class CriterionSelectTest : public CriterionTest, public testing::WithParamInterface<SelectCase> {};

TEST_P(CriterionSelectTest, LetsThroughExactlyTheseRows) {
  const SelectCase& c = GetParam();
  EXPECT_EQ(select(QString::fromUtf8(c.criterion), FieldType::Alpha), c.rows) << c.criterion;
}

// Every number but 16, whose text is blank: ".." asks for some text, while the empty criterion
// lets the blank row through too.
const std::set<int> kAllTexts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19};

// A comma splits only with a blank after it, and that one blank goes with it. "..ARTICLE.., ..
// MEDICAL.." still asks for " MEDICAL" with its blank, which neither "ARTICLE,MEDICAL" nor
// "MEDICAL ARTICLE" holds, so no row is left, while "..EXPERTS.., .. DEFENSE.." finds row 5. In a
// run of dots next to text, two are the wildcard and the rest belong to the text: "...5.." looks
// for ".5" and finds row 19, "....5.." looks for "..5" and finds none, where two wildcards would
// have found rows 12 and 19.
INSTANTIATE_TEST_SUITE_P(
    Text, CriterionSelectTest,
    testing::Values(
        SelectCase{"EmptyIsNoCondition", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        SelectCase{
            "BlanksAloneAreNoCondition", "   ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        SelectCase{"LiteralEqualsWholeValue", "PLEADINGS", {3}}, SelectCase{"LiteralIgnoresCase", "pleadings", {3}},
        SelectCase{"LiteralWithoutBlankAfterCommaIsOneValue", "ARTICLE,MEDICAL", {6}},
        SelectCase{"DotsAloneMatchEveryNonBlankValue", "..", kAllTexts},
        SelectCase{"ContainsIgnoresCase", "..SILICONE..", {1, 2}}, SelectCase{"StartsWith", "SILICONE..", {1, 2}},
        SelectCase{"EndsWith", "..IMPLANT", {1}}, SelectCase{"PiecesInOrder", "S..G..E", {2}},
        SelectCase{"PiecesDoNotOverlap", "..SAMPLE..SAMPLE..", {}},
        SelectCase{"CommaJoinsConditionsThatAllHold", "..ARTICLE.., ..MEDICAL..", {6, 7}},
        SelectCase{"BlankAfterCommaStaysInSecondPattern", "..EXPERTS.., .. DEFENSE..", {5}},
        SelectCase{"BlankAfterCommaRequiresTheBlank", "..ARTICLE.., .. MEDICAL..", {}},
        SelectCase{"SecondCommaSplitsAgain", "..A.., .. B, C..", {}},
        SelectCase{"QuotedSecondPieceKeepsItsComma", "..A.., ..\" B, C\"..", {18}},
        SelectCase{"QuotedCommaPieceIsLiteral", "..\", \"..", {4, 5, 18}},
        SelectCase{"OrJoinsAlternatives", "PLEADINGS OR ..IMPLANT", {1, 3}},
        SelectCase{"OrIgnoresCase", "PLEADINGS or ..implant", {1, 3}},
        SelectCase{"OrBindsLooserThanComma", "..ARTICLE.., ..MEDICAL.. OR PLEADINGS", {3, 6, 7}},
        SelectCase{"OrInsideQuotesIsLiteral", "\"BLACK OR WHITE\"", {15}},
        SelectCase{"OrInsidePatternQuoted", "..\" OR \"..", {15}}, SelectCase{"BarInsideQuotes", "..\"|\"..", {8}},
        SelectCase{"QuoteDoubledInsideQuotes", "..\"\"\"HI\"\"\"..", {9}},
        SelectCase{"QuotedDotsAreLiteral", "\"A..B\"", {14}}, SelectCase{"QuotedDotsInsidePattern", "..\"..\"..", {14}},
        // Accents compare after normalization: typed as E + U+0301 they find the
        // precomposed letters of rows 11 and 17.
        SelectCase{"CombiningAccentMatchesPrecomposed", "..E\xCC\x81TUDE..", {11, 17}},
        SelectCase{"CombiningAccentEquals", "E\xCC\x81TUDE", {17}},
        SelectCase{"UnquotedDotsInLiteralArePattern", "A..B", {14}}, SelectCase{"Apostrophe", "..SJOGREN'S..", {10}},
        SelectCase{"ApostropheWholeValue", "PRIMARY SJOGREN'S SYNDROME", {10}},
        SelectCase{"AccentedUpperFindsLower", "..ÉTUDE..", {11, 17}},
        SelectCase{"AccentedLowerEqualsUpper", "étude", {17}}, SelectCase{"SharpSFoldsToSs", "..STRASSE..", {12}},
        SelectCase{"SsFindsSharpS", "strasse 5", {12}}, SelectCase{"TrailingDotOfValueBeforeDots", "..U.S...", {13}},
        SelectCase{"LeadingDotOfValueAfterDots", "....5..", {}},
        SelectCase{"LeadingDotOfValueAfterDotsFound", "...5..", {19}},
        SelectCase{"WordBlankIsBlankField", "blank", {16}}, SelectCase{"QuotedBlankIsTheWord", "\"blank\"", {}},
        SelectCase{"EmptyQuotesAreBlankField", "\"\"", {16}}, SelectCase{"EdgeBlanksDoNotCount", "  PLEADINGS  ", {3}},
        SelectCase{"LikeCharactersAreLiteral", "..%..", {}},
        // A quoted text ending in a dot next to ".." cannot be handed to quennet_match.
        SelectCase{"QuotedTrailingDotBeforeDots", "..\"U.S.\"..", {13}},
        SelectCase{"LikeCharactersInQuotedDotsAreLiteral", "..\"_.\"..", {}}),
    [](const testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* name;
  const char* criterion;
  std::set<int> rows;
};

class CriterionNumberTest : public CriterionTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(CriterionNumberTest, ComparesNumerically) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(select(QString::fromUtf8(c.criterion), FieldType::LongInteger), c.rows) << c.criterion;
}

// Literals compare as numbers, so "007" finds row 7 and the quotes around 3 change nothing. A
// pattern reads the digits as text instead: "1.." finds 1 and 10 to 19. The numbers 103 and -1
// have no row, which is no error.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CriterionNumberTest,
    testing::Values(NumberCase{"Literal", "12", {12}}, NumberCase{"LeadingZeros", "007", {7}},
                    NumberCase{"Alternatives", "12 OR 5 OR 103", {5, 12}}, NumberCase{"QuotedNumber", "\"3\"", {3}},
                    NumberCase{"PatternOnDigits", "1..", {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
                    NumberCase{"Negative", "-1", {}}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  const char* criterion;
  FieldType type;
  StatusCode code;
  const char* reason;  // part of the message
};

// No table is needed, since the translation must fail before there is any SQL to run. These cases
// therefore use the folder's dialect whatever store the run is for.
class CriterionFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(CriterionFailureTest, FailsWithReason) {
  const FailureCase& c = GetParam();
  SqlCondition condition;
  // A marker that shows whether a failed translation leaves the caller's condition as it was.
  condition.sql = QStringLiteral("untouched");
  host::Status status;
  EXPECT_FALSE(host::qbe::translateCriterion(QString::fromUtf8(c.criterion), QStringLiteral("\"F\""), c.type,
                                             host::FolderDialect::instance(), &condition, &status));
  EXPECT_EQ(status.code(), c.code);
  EXPECT_TRUE(status.message().contains(QString::fromUtf8(c.reason))) << status.message().toStdString();
  EXPECT_EQ(condition.sql, QStringLiteral("untouched"));
}

// "A, , B" holds two full separators with nothing between them, and "A OR  OR B" needs its double
// blank so that each " OR " has blanks of its own. 40000 would fit a Long Integer but not the 16
// bits of a Short, which ends at 32767.
INSTANTIATE_TEST_SUITE_P(
    Failures, CriterionFailureTest,
    testing::Values(
        FailureCase{"UnclosedQuote", "..\"ABC..", FieldType::Alpha, StatusCode::Syntax, "double quote is not closed"},
        FailureCase{"EmptyConditionBetweenCommas", "A, , B", FieldType::Alpha, StatusCode::Syntax,
                    "missing next to \", \""},
        FailureCase{"EmptyAlternative", "A OR  OR B", FieldType::Alpha, StatusCode::Syntax, "missing next to \" OR \""},
        FailureCase{"TextOnNumber", "abc", FieldType::LongInteger, StatusCode::InvalidValue,
                    "\"abc\" is not a whole number, and the field is Long Integer"},
        FailureCase{"TextAmongNumbers", "12 OR x", FieldType::LongInteger, StatusCode::InvalidValue, "\"x\""},
        FailureCase{"ShortOutOfRange", "40000", FieldType::Short, StatusCode::InvalidValue,
                    "40000 is out of range for a Short field (-32768 to 32767)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Many IDs joined by " OR " select exactly those rows, also past the length at which
// the list stops being written out as one parameter per value.
TEST_F(CriterionTest, LongListOfIdsSelectsExactlyThoseRows) {
  host::Status status;
  // The recursion runs from 100 to 400000 and adds 399901 rows with a blank T. Starting at 100
  // keeps the new numbers clear of the fixture's 1 to 19.
  ASSERT_TRUE(
      db_.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
                              "INSERT INTO records SELECT i, NULL FROM n"),
               &status));
  for (int count : {64, 65, 100000}) {
    QStringList ids;
    std::set<int> expected;
    for (int i = 0; i < count; ++i) {
      // For 100000 values the last ID is 100 + 3 * 99999 = 300097, still under 400000, so every
      // listed ID has a row. The two numbers skipped after each one would show up if the list were
      // read as a range.
      const int id = 100 + 3 * i;  // every third row
      ids << QString::number(id);
      expected.insert(id);
    }
    ids << ids.first();  // a repeated ID selects its row once
    EXPECT_EQ(select(ids.join(QStringLiteral(" OR ")), FieldType::LongInteger), expected) << count;
  }
}

TEST(LiteralAlternativesTest, ListsOnlyPureLiteralAlternatives) {
  QStringList values;
  EXPECT_TRUE(host::qbe::literalAlternatives(QStringLiteral("12 OR 57 OR 103"), &values));
  EXPECT_EQ(values, (QStringList{"12", "57", "103"}));
  EXPECT_TRUE(host::qbe::literalAlternatives(QStringLiteral("\"A, B\" OR \"X OR Y\" OR plain"), &values));
  EXPECT_EQ(values, (QStringList{"A, B", "X OR Y", "plain"}));
  // Each success replaces the list: the three values of the call before must be gone.
  EXPECT_TRUE(host::qbe::literalAlternatives(QStringLiteral("42"), &values));
  EXPECT_EQ(values, (QStringList{"42"}));

  values = QStringList{"kept"};
  // In turn: no text, a pattern, two conditions joined by ", ", the word blank alone and among
  // literals, and an open quote. The marker is set once before the loop, so a write by any of them
  // shows in the check after it.
  for (const char* other : {"", "12 OR ..5", "12, 13", "blank", "12 OR blank", "\"open"}) {
    EXPECT_FALSE(host::qbe::literalAlternatives(QString::fromUtf8(other), &values)) << other;
  }
  EXPECT_EQ(values, QStringList{"kept"});
}

// The direct reading agrees with the parser, for the cases that the reading rules
// single out (edges, quotes, dot runs, the word blank, separators) and for random
// texts over the characters that have a meaning.
TEST(LiteralAlternativesTest, ReadsEveryTextAsTheParserDoes) {
  // Derives the expected answer from the full parser: true only when each alternative is one
  // condition that is neither blank nor a pattern. The values are gathered in a list of their own
  // and handed over at the end, so "12 OR ..5" fails at its second alternative and leaves the
  // caller's list alone, as literalAlternatives must.
  const auto parsed = [](const QString& text, QStringList* values) {
    host::qbe::ParsedCriterion criterion;
    if (!host::qbe::parseCriterion(text, &criterion, nullptr) || criterion.alternatives.isEmpty()) return false;
    QStringList result;
    for (const host::qbe::CriterionConjunction& conjunction : criterion.alternatives) {
      if (conjunction.size() != 1 || conjunction.first().blank || conjunction.first().isPattern()) return false;
      result << conjunction.first().literal();
    }
    *values = result;
    return true;
  };
  QStringList texts = {
      QStringLiteral("  12  OR\t57 "),      QStringLiteral("a \"b\" c"),
      QStringLiteral("a \"b\" c \"d\" e"),  QStringLiteral("\"x\" abc"),
      QStringLiteral("\"say \"\"hi\"\"\""), QStringLiteral(".\"\"."),
      QStringLiteral("U.S. v. SMITH"),      QStringLiteral("A..B"),
      QStringLiteral("\"A..B\""),           QStringLiteral("\"\""),
      QStringLiteral("\"\" \"\""),          QStringLiteral("BLANK"),
      QStringLiteral("\"blank\""),          QStringLiteral("blank \"\""),
      QStringLiteral("a OR OR b"),          QStringLiteral("a OR  OR b"),
      QStringLiteral("a or b Or c"),        QStringLiteral(" OR a"),
      QStringLiteral("ARTICLE,MEDICAL"),    QStringLiteral("a,  b"),
      QStringLiteral("\"a, b\",c"),         QStringLiteral("x OR"),
      QStringLiteral("\u00a0x\u3000"),      QStringLiteral("\"x OR y\" OR \" z \""),
  };
  // Random texts built from the pieces that have a meaning.
  const QStringList pieces = {QStringLiteral("a"),  QStringLiteral(" OR "), QStringLiteral("."),
                              QStringLiteral(","),  QStringLiteral("\""),   QStringLiteral(" "),
                              QStringLiteral("\t"), QStringLiteral("or"),   QStringLiteral("blank")};
  // A fixed seed gives the same 5000 texts in each run, so a failing text can be found again.
  quint32 seed = 7;
  const auto next = [&seed](quint32 bound) {
    // Unsigned arithmetic wraps at 2^32 by definition. The result is taken from the upper half
    // because the low bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int n = 0; n < 5000; ++n) {
    QString text;
    for (quint32 i = next(9); i > 0; --i) text += pieces[static_cast<qsizetype>(next(pieces.size()))];
    texts << text;
  }
  for (const QString& text : texts) {
    // Both lists begin with the same marker, so the last comparison covers both outcomes: equal
    // values after a success, an untouched list after a failure.
    QStringList expected{QStringLiteral("kept")};
    QStringList actual{QStringLiteral("kept")};
    const bool want = parsed(text, &expected);
    EXPECT_EQ(host::qbe::literalAlternatives(text, &actual), want) << text.toStdString();
    EXPECT_EQ(actual, expected) << text.toStdString();
  }
}

// A quoted value reads as itself, alone (equality) and inside ".." (contains), for
// values that hold every character with a meaning in a criterion; a plain value is
// left as it is.
TEST_F(CriterionTest, QuotedValueReadsAsItself) {
  EXPECT_EQ(host::qbe::quoteLiteral(QStringLiteral("SILICONE")), QStringLiteral("SILICONE"));
  EXPECT_EQ(host::qbe::quoteLiteral(QStringLiteral("ARTICLE,MEDICAL")), QStringLiteral("ARTICLE,MEDICAL"));
  EXPECT_EQ(host::qbe::quoteLiteral(QStringLiteral("SJOGREN'S")), QStringLiteral("SJOGREN'S"));
  // The quotes inside are doubled and the whole is wrapped in one pair, the form that the case
  // QuoteDoubledInsideQuotes reads inside a pattern.
  EXPECT_EQ(host::qbe::quoteLiteral(QStringLiteral("SAY \"HI\"")), QStringLiteral("\"SAY \"\"HI\"\"\""));

  for (const Row& row : kRows) {
    if (!row.text) continue;
    const QString value = QString::fromUtf8(row.text);
    const QString quoted = host::qbe::quoteLiteral(value);
    EXPECT_EQ(select(quoted, FieldType::Alpha), std::set<int>{row.number}) << row.text;
    std::set<int> containing;
    for (const Row& other : kRows) {
      // Folding both sides gives the rows that a contains search must find whatever their case:
      // "PLEADINGS" stands in rows 3 and 4, "ÉTUDE" in row 17 and, in lower case, in row 11.
      if (other.text && host::foldText(QString::fromUtf8(other.text)).contains(host::foldText(value))) {
        containing.insert(other.number);
      }
    }
    EXPECT_EQ(select(QStringLiteral("..") + quoted + QStringLiteral(".."), FieldType::Alpha), containing) << row.text;
  }
}

}  // namespace
