// Query texts run into answer tables on real table files: the search's main query
// and detail-pass join as the search builds them, the general rules of table images,
// and failures, which must leave the answer table as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include "host/criteria/criterion.h"
#include "host/qbe/query.h"
#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/values/casefolding.h"
#include "host/values/textfold.h"
#include "qbefixture.h"

namespace {

using host::FieldType;
using host::StatusCode;
using qbetest::idRows;
using qbetest::Rows;

QVariant number(qint64 value) { return QVariant::fromValue<qint64>(value); }
// A null pointer gives a null QVariant, the form in which a blank field is stored and read back.
QVariant alpha(const char* text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); }

// One candidate document: the fields that the cases look at, the rest blank.
QVariantList document(int id, const char* itemType, int year, const char* title, const char* source = nullptr,
                      const char* court = nullptr, const char* caseName = nullptr, const char* volume = nullptr,
                      const char* summary = nullptr) {
  // The values stand in the order of documentStructure(). DateMon and DateDay are 1 throughout;
  // CaseNum, PubName, IssueNum, SeeAlso and Xrefs are left blank.
  return {number(id),    alpha(itemType), number(1),      number(1),       number(year), alpha(title),
          alpha(source), alpha(court),    QVariant(),     alpha(caseName), QVariant(),   alpha(volume),
          QVariant(),    QVariant(),      alpha(summary), QVariant()};
}

// The candidate table: a copy of documents taken one by one, so it has no key and
// may hold a document twice (ID 1).
Rows candidates() {
  // The repeated ID 1 has to stay last, because QueryRuleTest takes it off with removeLast() for
  // its keyed table. Its title differs from that of the first one, so an answer can hold ID 1 once
  // only if repeats are judged by the checked field and not by the whole record. The year 0 of
  // document 4 is a value, not a blank.
  return {
      document(1, "ARTICLE,MEDICAL", 1993, "SILICONE GEL BLEED"),
      document(2, "MEDICAL ARTICLE", 1994, "Silicone implants and rupture"),
      document(3, "WITNESSES", 1993, "EXPERT TESTIMONY"),
      document(4, "WITNESSES, CORRESPONDENCE", 0, "LETTER ON SILICONE"),
      document(5, "EXPERTS, DEFENSE", 1995, "SILICONE CAPSULAR CONTRACTURE", nullptr, "US DISTRICT COURT, TEXAS"),
      document(6, "EXPERTS, PLAINTIFF", 1996, "SILICONE RUPTURE", nullptr, "STATE COURT OHIO"),
      document(7, "TRANSCRIPTS, DEPOSITION, VIDEO", 1997, "DEPOSITION OF DR. SMITH", nullptr, nullptr, "SMITH | JONES"),
      document(8, "PLEADINGS", 1993, "IMPLANTS, SILICONE, SALINE"),
      document(9, "PLEADINGS, SAMPLE", 1998, "IMPLANTS SILICONE"),
      document(10, "ARTICLE,GENERAL", 2001, "étude des implants", "Straße Verlag"),
      document(11, "ARTICLE,GENERAL", 2002, "THE \"GEL BLEED\" CONTROVERSY", nullptr, nullptr, nullptr, nullptr,
               "PRIMARY SJOGREN'S SYNDROME IN TWO PATIENTS"),
      document(12, "LEGAL REFERENCE", 1993, "CASE LAW", nullptr, nullptr, nullptr, "1..2", "SJOGREN SYNDROME"),
      document(1, "ARTICLE,MEDICAL", 1993, "SILICONE GEL BLEED, PART 2"),
  };
}

// The search's main query: one image of the candidate table wrapped over seven
// blocks, "Check" on ID, the criteria of the item type and the eleven text fields.
QString mainQueryText(const QMap<QString, QString>& criteria) {
  // A column without a criterion gives an empty string, so its cell holds only blanks and sets no
  // condition.
  const auto c = [&](const char* column) { return criteria.value(QLatin1String(column)); };
  // The blank line after each block ends it, so that the next header is read as one.
  const auto block = [](const QString& header, const QString& line) { return header + "\n" + line + "\n" + "\n"; };
  // The blank cell under the table name, up to the first bar. Cells are matched by their order and
  // not by their position, as criteria of any length push the later bars out of line with the
  // header.
  const QString indent = QStringLiteral("                  | ");
  QString text = QStringLiteral("Query\n\n");
  // Each block names the same table with other fields, and no field comes twice, so together they
  // set the conditions of one record. A repeated field would start a second image, as
  // ImageRepeatingAFieldIsASecondImage in the rule cases shows.
  text += block(":PRIV:SRCHTEMP.DB | ID     | ItemType     | DateMon |",
                "                  | Check  | " + c("ItemType") + " |         |");
  text += block(":PRIV:SRCHTEMP.DB | DateDay | DateYear | Title        |",
                "                  |         |          | " + c("Title") + " |");
  text += block(":PRIV:SRCHTEMP.DB | Source        | Court        |", indent + c("Source") + " | " + c("Court") + " |");
  text +=
      block(":PRIV:SRCHTEMP.DB | CaseNum     | CaseName    |", indent + c("CaseNum") + " | " + c("CaseName") + " |");
  text += block(":PRIV:SRCHTEMP.DB | PubName    | VolumeNum  |", indent + c("PubName") + " | " + c("VolumeNum") + " |");
  text +=
      block(":PRIV:SRCHTEMP.DB | IssueNum     | SeeAlso    |", indent + c("IssueNum") + " | " + c("SeeAlso") + " |");
  text += block(":PRIV:SRCHTEMP.DB | Summary    | Xrefs       |", indent + c("Summary") + " | " + c("Xrefs") + " |");
  text += QStringLiteral("EndQuery");
  return text;
}

// The detail passes' join: the pass table's IDs that also stand in the hit table.
QString joinText() {
  // The shared example element _join1 ties the two ID fields, and Check stands under the pass
  // table alone, so the answer has the single field ID.
  return QStringLiteral(
      "Query\n\n"
      ":PRIV:SRCHHIT2.DB | ID           |\n"
      "                  | Check _join1 |\n\n"
      ":PRIV:SRCHHITS.DB | ID     |\n"
      "                  | _join1 |\n\n"
      "EndQuery");
}

class QueryTest : public qbetest::QbeFixture {
 protected:
  // Reads and runs the text; on failure the test fails with the reason.
  void run(const QString& text, const QString& answer) {
    // A fatal failure here leaves only run() and not the test that called it, which goes on to its
    // own checks.
    host::Query query;
    ASSERT_TRUE(query.readFromString(text)) << query.errorText().toStdString() << "\n" << text.toStdString();
    ASSERT_TRUE(query.executeQBE(answer)) << query.errorText().toStdString() << "\n" << text.toStdString();
  }
};

struct MainCase {
  const char* name;
  QMap<QString, QString> criteria;  // column -> criterion
  // In ascending order, since an answer is sorted by its checked fields and is compared as a list.
  std::vector<int> ids;
};

void PrintTo(const MainCase& c, std::ostream* out) { *out << c.name; }

class MainQueryTest : public QueryTest, public testing::WithParamInterface<MainCase> {};

TEST_P(MainQueryTest, AnswerHoldsTheMatchingIdsOnceInOrder) {
  // No key, because candidates() holds ID 1 twice.
  createTable(":PRIV:SrchTemp.DB", qbetest::documentStructure(host::KeyKind::None), candidates());
  // If the run added to the old answer and did not replace it, 99 would turn up among the IDs.
  createTable(":PRIV:SrchTmp2.DB", qbetest::idStructure(), idRows({99}));  // an earlier answer
  run(mainQueryText(GetParam().criteria), ":PRIV:SrchTmp2.DB");
  EXPECT_EQ(readRows(":PRIV:SrchTmp2.DB"), idRows(GetParam().ids));
  const host::TableStructure answer = readStructure(":PRIV:SrchTmp2.DB");
  // Fatal, since fields[0] is read next.
  ASSERT_EQ(answer.fields.size(), 1);
  EXPECT_EQ(answer.fields[0].name, "ID");
  EXPECT_EQ(answer.fields[0].type, FieldType::LongInteger);
  EXPECT_EQ(answer.keyKind, host::KeyKind::None);
  // The names listed are the resolved ones: ":PRIV:SrchTemp.DB" is kept as SRCHTEMP.DB in the
  // private folder.
  EXPECT_EQ(privateFiles(), (QStringList{"SRCHTEMP.DB", "SRCHTMP2.DB"})) << "no file of the run is left over";
}

// In the GEL BLEED case the outer quotes enclose the text and each doubled one stands for a quote
// in the value, so document 11 fits and document 1, which has the words without quotes, does not.
// "..DR..." reads as "DR." between two wildcards and finds "DEPOSITION OF DR. SMITH". The quoted
// "IMPLANTS, SILICONE" keeps its comma: document 8 has it, while document 9 has the same words
// without it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainQueryTest,
    testing::Values(MainCase{"NoCriterionGivesEveryDocumentOnce", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                    MainCase{"TitleContainsIgnoringCase", {{"Title", "..SILICONE.."}}, {1, 2, 4, 5, 6, 8, 9}},
                    MainCase{"ItemTypeBothPatternsAnyOrder", {{"ItemType", "..ARTICLE.., ..MEDICAL.."}}, {1, 2}},
                    MainCase{"ItemTypeWithoutCommaIsExact", {{"ItemType", "WITNESSES"}}, {3}},
                    MainCase{"ItemTypeBlankAfterCommaStays", {{"ItemType", "..EXPERTS.., .. DEFENSE.."}}, {5}},
                    // ", " always splits: ..TRANSCRIPTS.. and .. DEPOSITION and VIDEO.. (nothing fits).
                    MainCase{"ItemTypeSecondCommaUnquotedSplitsAgain",
                             {{"ItemType", "..TRANSCRIPTS.., .. DEPOSITION, VIDEO.."}},
                             {}},
                    MainCase{"ItemTypeSecondCommaQuotedIsLiteral",
                             {{"ItemType", "..TRANSCRIPTS.., ..\" DEPOSITION, VIDEO\".."}},
                             {7}},
                    MainCase{"TitleAndCourtBothHold", {{"Title", "..SILICONE.."}, {"Court", "..TEXAS.."}}, {5}},
                    MainCase{"CourtAlternatives", {{"Court", "..TEXAS.. OR ..OHIO.."}}, {5, 6}},
                    MainCase{"QuotedCommaInTitle", {{"Title", "..\"IMPLANTS, SILICONE\".."}}, {8}},
                    MainCase{"QuotedBarInCaseName", {{"CaseName", "..\"SMITH | JONES\".."}}, {7}},
                    MainCase{"QuotedQuotesInTitle", {{"Title", "..\"\"\"GEL BLEED\"\"\".."}}, {11}},
                    MainCase{"QuotedDotsInVolume", {{"VolumeNum", "..\"1..2\".."}}, {12}},
                    MainCase{"ValueEndingInDot", {{"Title", "..DR..."}}, {7}},
                    MainCase{"Apostrophe", {{"Summary", "..PRIMARY SJOGREN'S SYNDROME.."}}, {11}},
                    MainCase{"AccentedLetterIgnoresCase", {{"Title", "..ÉTUDE.."}}, {10}},
                    MainCase{"SharpSFolds", {{"Source", "..STRASSE.."}}, {10}},
                    MainCase{"NothingMatches", {{"Title", "..NO SUCH WORDS.."}}, {}}),
    [](const testing::TestParamInfo<MainCase>& info) { return std::string(info.param.name); });

struct JoinCase {
  const char* name;
  std::vector<int> passed;  // the pass table
  std::vector<int> hits;    // the hit table before the join
  std::vector<int> answer;  // the hit table after it
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

class JoinQueryTest : public QueryTest, public testing::WithParamInterface<JoinCase> {};

TEST_P(JoinQueryTest, AnswerReplacesItsOwnInput) {
  createTable(":PRIV:SrchHit2.DB", qbetest::idStructure(), idRows(GetParam().passed));
  createTable(":PRIV:SrchHits.DB", qbetest::idStructure(), idRows(GetParam().hits));
  // The answer names a table that the query also reads, so the hit table must be read in full
  // before the new one takes its place.
  run(joinText(), ":PRIV:SrchHits.DB");
  EXPECT_EQ(readRows(":PRIV:SrchHits.DB"), idRows(GetParam().answer));
  EXPECT_EQ(readRows(":PRIV:SrchHit2.DB"), idRows(GetParam().passed)) << "the pass table is only read";
  EXPECT_EQ(privateFiles(), (QStringList{"SRCHHIT2.DB", "SRCHHITS.DB"}));
}

// With 9, 5, 5, 9, 9 passed and 3, 5, 7, 9 as hits, the join has five matching pairs, yet the
// answer is 5, 9: sorted, each ID once. A passed ID without a hit, such as 11, adds nothing. An
// empty pass table is no error and empties the hit table.
INSTANTIATE_TEST_SUITE_P(Cases, JoinQueryTest,
                         testing::Values(JoinCase{"PassedHitsRemain", {9, 5}, {3, 5, 7, 9}, {5, 9}},
                                         JoinCase{"RepeatedPassEntryOnce", {9, 5, 5, 9, 9}, {3, 5, 7, 9}, {5, 9}},
                                         JoinCase{"PassedIdOutsideHitsLeft", {5, 11}, {3, 5, 7, 9}, {5}},
                                         JoinCase{"EmptyPassLeavesNoHit", {}, {3, 5}, {}}),
                         [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// A value quoted by quoteLiteral and set alone into a cell finds the record that
// holds it, whatever the query language would read in it unquoted: a mark at the
// start of the cell, an example element, an operator, blanks at the edges. Each
// value's record stands beside decoys holding what the unquoted text would mean
// (case is ignored, so "CHECK" finds "check" too).
struct LiteralCase {
  const char* name;
  const char* value;
};

void PrintTo(const LiteralCase& c, std::ostream* out) { *out << c.name; }

class LiteralInACellTest : public QueryTest, public testing::WithParamInterface<LiteralCase> {};

// The expected IDs are worked out from this table, so a value used by a case below must stand here
// too. The neighbours are what another reading of the cell would find: "AXB" fits the pattern
// A..B, "FILED" is what remains of "NOT FILED" when NOT is taken as an operator, and "MEMOS" what
// remains of "_X MEMOS" when _X is taken as an example element.
const char* const kLiteralValues[] = {
    "CHECK REQUESTS",
    "REQUESTS",
    "CHECK",
    "check",
    "CHECKPLUS FORMS",
    "FORMS",
    "_X MEMOS",
    "MEMOS",
    "_x",
    "blank",
    "BLANK FORMS",
    "! URGENT",
    "URGENT",
    "<5",
    "5",
    "=A",
    "A",
    " LEADING",
    "LEADING",
    "TRAILING ",
    "TRAILING",
    ".5 MM",
    "A..B",
    "AXB",
    "A, B",
    "B",
    "X|Y",
    "SAY \"HI\"",
    "A OR B",
    "NOT FILED",
    "FILED",
};

TEST_P(LiteralInACellTest, FindsTheRecordHoldingTheValue) {
  Rows rows;
  // The ID is the position counted from 1, so "CHECK" gets 3 and "check" gets 4.
  for (const char* value : kLiteralValues) rows.append({number(rows.size() + 1), alpha(value)});
  rows.append({number(rows.size() + 1), QVariant()});  // a blank value, for the word blank
  createTable("VALUES.DB", qbetest::structureOf({{"ID", FieldType::LongInteger, 0}, {"V", FieldType::Alpha, 40}}),
              rows);
  const QString value = QString::fromUtf8(GetParam().value);
  // The value is quoted before it goes into the cell, and the cell holds nothing else, so a word
  // such as CHECK stands just where a check mark would be read.
  run(QStringLiteral("Query\n\nVALUES.DB | ID    | V |\n          | Check | %1 |\n\nEndQuery")
          .arg(host::qbe::quoteLiteral(value)),
      ":PRIV:ANSWER.DB");
  Rows expected;
  for (const QVariantList& row : rows) {
    // Works out the answer by comparing folded texts: for "CHECK" these are records 3 and 4. The
    // blank record is passed over first, and the IDs come out ascending, which is the order of a
    // sorted answer.
    if (!row[1].isNull() && host::foldText(row[1].toString()) == host::foldText(value)) expected.append({row[0]});
  }
  EXPECT_EQ(readRows(":PRIV:ANSWER.DB"), expected) << host::qbe::quoteLiteral(value).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Values, LiteralInACellTest,
    testing::Values(LiteralCase{"LeadingWordCheck", "CHECK REQUESTS"}, LiteralCase{"WordCheckAlone", "CHECK"},
                    LiteralCase{"WordCheckInLowerCase", "check"}, LiteralCase{"LeadingCheckPlus", "CHECKPLUS FORMS"},
                    LiteralCase{"LeadingExampleElement", "_X MEMOS"}, LiteralCase{"ExampleElementAlone", "_x"},
                    LiteralCase{"WordBlank", "blank"}, LiteralCase{"LeadingWordBlank", "BLANK FORMS"},
                    LiteralCase{"LeadingBang", "! URGENT"}, LiteralCase{"LeadingLessThan", "<5"},
                    LiteralCase{"LeadingEquals", "=A"}, LiteralCase{"LeadingNot", "NOT FILED"},
                    LiteralCase{"LeadingBlank", " LEADING"}, LiteralCase{"TrailingBlank", "TRAILING "},
                    LiteralCase{"LeadingDot", ".5 MM"}, LiteralCase{"Dots", "A..B"}, LiteralCase{"CommaBlank", "A, B"},
                    LiteralCase{"Bar", "X|Y"}, LiteralCase{"Quotes", "SAY \"HI\""}, LiteralCase{"Or", "A OR B"},
                    LiteralCase{"Plain", "REQUESTS"}),
    [](const testing::TestParamInfo<LiteralCase>& info) { return std::string(info.param.name); });

// Every mapping of Unicode's case folding, on either store: a criterion typed as the
// folding finds the text holding the character, and one typed as the character
// finds the text holding the folding ("ss" finds "ẞ", "ẞ" finds "ss"). The mappings
// are the table both stores fold by (valuestest checks it against CaseFolding.txt).
// They are searched for sixty at a time; a text found beside them must fold as one
// of them does (as "K", the Kelvin sign, folds as "k").
TEST_F(QueryTest, EveryCaseFoldingIsFoundBothWays) {
  QStringList characters, foldings;
  Rows rows;  // IDs 2i + 1: "<" character ">", 2i + 2: "<" folding ">"
  for (const host::CaseFolding& mapping : host::caseFoldings()) {
    characters << QString::fromUcs4(&mapping.code, 1);
    foldings << QString::fromUcs4(mapping.folded, mapping.length());
    rows.append({number(rows.size() + 1), QStringLiteral("<%1>").arg(characters.last())});
    rows.append({number(rows.size() + 1), QStringLiteral("<%1>").arg(foldings.last())});
  }
  createTable("FOLDS.DB", qbetest::structureOf({{"ID", FieldType::LongInteger, 0}, {"V", FieldType::Alpha, 8}}), rows);
  constexpr qsizetype kAtATime = 60;
  for (qsizetype from = 0; from < characters.size(); from += kAtATime) {
    for (const QStringList* typed : {&foldings, &characters}) {
      QStringList alternatives, folded;
      QSet<qint64> wanted;
      for (qsizetype i = from; i < std::min(from + kAtATime, characters.size()); ++i) {
        const QString text = QStringLiteral("<%1>").arg((*typed)[i]);
        alternatives << host::qbe::quoteLiteral(text);
        folded << host::foldText(text);
        wanted << 2 * i + 1 << 2 * i + 2;
      }
      run(QStringLiteral("Query\n\nFOLDS.DB | ID    | V |\n         | Check | %1 |\n\nEndQuery")
              .arg(alternatives.join(QStringLiteral(" OR "))),
          ":PRIV:ANSWER.DB");
      if (HasFatalFailure()) return;
      QStringList missed, strays;
      QSet<qint64> found;
      for (const QVariantList& row : readRows(":PRIV:ANSWER.DB")) found << row[0].toLongLong();
      for (qint64 id : wanted) {
        if (!found.contains(id)) missed << rows[id - 1][1].toString();
      }
      for (qint64 id : found) {
        if (!wanted.contains(id) && !folded.contains(host::foldText(rows[id - 1][1].toString())))
          strays << rows[id - 1][1].toString();
      }
      const char* way = typed == &foldings ? "typed as the folding" : "typed as the character";
      EXPECT_TRUE(missed.isEmpty()) << way << ", not found: " << missed.join(' ').toStdString();
      EXPECT_TRUE(strays.isEmpty()) << way << ", found besides: " << strays.join(' ').toStdString();
    }
  }
}

// Rules of table images beyond the search's two texts, on a keyed document table, a
// keyword detail table and a keyword list.
struct RuleCase {
  const char* name;
  const char* text;
  // One list for each answer record, holding the checked fields in the order of the image.
  Rows answer;
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class QueryRuleTest : public QueryTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(QueryRuleTest, Answer) {
  Rows docs = candidates();
  docs.removeLast();  // keyed: each ID once
  createTable("DOCS.DB", qbetest::documentStructure(), docs);
  // Documents 3 and 5 have the same keyword in different case, and the keyword list below has
  // capitals only, so a join that minded case would lose document 3.
  createTable("TAVOKEYS.DB",
              qbetest::structureOf({{"ID", FieldType::LongInteger, 0}, {"KeyWord", FieldType::Alpha, 40}}),
              {{number(3), alpha("lupus")},
               {number(5), alpha("RUPTURE")},
               {number(5), alpha("LUPUS")},
               {number(8), alpha("SCLERODERMA")}});
  createTable("KEYWORDS.DB", qbetest::structureOf({{"KeyWord", FieldType::Alpha, 40}}),
              {{alpha("LUPUS")}, {alpha("RUPTURE")}});
  run(QString::fromUtf8(GetParam().text), ":PRIV:ANSWER.DB");
  EXPECT_EQ(readRows(":PRIV:ANSWER.DB"), GetParam().answer);
}

// In the _year case the second image takes 1993 from document 12, and the first gives the
// documents of that year: 1, 3, 8 and 12 itself. CheckedValueOnce answers with years and not
// documents: 1 and 8 are both from 1993 and share one record, and the year 0 of document 4 comes
// first. In the text join, document 5 has both RUPTURE and LUPUS; "..LUP.." beside _k keeps only
// the second. 01996 is compared as the number 1996.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryRuleTest,
    testing::Values(
        RuleCase{"RowsOfOneImageAreAlternatives",
                 "Query\n\nDOCS.DB | ID    | DateYear |\n        | Check | 0        |\n        | Check | 1997     "
                 "|\n\nEndQuery",
                 idRows({4, 7})},
        RuleCase{"NumberAlternativesCompareAsNumbers",
                 "Query\n\nDOCS.DB | ID    | DateYear          |\n        | Check | 1994 OR 01996 |\n\nEndQuery",
                 idRows({2, 6})},
        RuleCase{"CheckedValueOnce",
                 "Query\n\nDOCS.DB | DateYear | Title        |\n        | Check    | ..SILICONE.. |\n\nEndQuery",
                 {{number(0)}, {number(1993)}, {number(1994)}, {number(1995)}, {number(1996)}, {number(1998)}}},
        RuleCase{"CheckedPairsSorted",
                 "Query\n\nDOCS.DB | ItemType | DateYear | Title |\n        | Check    | Check    | ..SILICONE.. |\n\n"
                 "EndQuery",
                 {{alpha("ARTICLE,MEDICAL"), number(1993)},
                  {alpha("EXPERTS, DEFENSE"), number(1995)},
                  {alpha("EXPERTS, PLAINTIFF"), number(1996)},
                  {alpha("MEDICAL ARTICLE"), number(1994)},
                  {alpha("PLEADINGS"), number(1993)},
                  {alpha("PLEADINGS, SAMPLE"), number(1998)},
                  {alpha("WITNESSES, CORRESPONDENCE"), number(0)}}},
        RuleCase{"BlankWordFindsBlankFields",
                 "Query\n\nDOCS.DB | ID    | Summary |\n        | Check | blank   |\n\nEndQuery",
                 idRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        RuleCase{"TextJoinIgnoresCase",
                 "Query\n\nTAVOKEYS.DB | ID    | KeyWord |\n            | Check | _k      |\n\n"
                 "KEYWORDS.DB | KeyWord |\n            | _k, ..LUP.. |\n\nEndQuery",
                 idRows({3, 5})},
        RuleCase{"ImageRepeatingAFieldIsASecondImage",
                 "Query\n\nDOCS.DB | ID    | DateYear |\n        | Check | _year    |\n\n"
                 "DOCS.DB | ID | DateYear |\n        | 12 | _year    |\n\nEndQuery",
                 idRows({1, 3, 8, 12})},
        RuleCase{"WordsAndNamesInAnyCase",
                 "query\n\ndocs | id    | title         |\n     | CHECK | ..gel bleed.. |\n\nendquery",
                 idRows({1, 11})},
        RuleCase{"WindowsLineEnds",
                 "Query\r\n\r\nDOCS.DB | ID    | Title    |\r\n        | Check | ..DR... |\r\n\r\nEndQuery\r\n",
                 idRows({7})}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A text that cannot be read or run fails with its reason and changes nothing: the
// answer table (here also an input of some texts) keeps its records and no file is
// added. Each case first reads a good query, so a failed read must also forget it.
struct FailureCase {
  const char* name;
  const char* text;
  bool failsOnRead;  // false: reads, then fails when run
  StatusCode code;
  // The whole of errorText(), compared for equality, so the line number in it counts as well.
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class QueryFailureTest : public QueryTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(QueryFailureTest, FailsWithReasonAndChangesNothing) {
  const FailureCase& c = GetParam();
  createTable("DOCS.DB", qbetest::documentStructure(), {document(1, "PLEADINGS", 1993, "SILICONE")});
  createTable(":PRIV:SrchHit2.DB", qbetest::idStructure(), idRows({1}));
  // Two IDs that the pass table lacks, in descending order: a join that did run, or a rewrite that
  // sorted the records, would show.
  createTable(":PRIV:SrchHits.DB", qbetest::idStructure(), idRows({42, 7}));
  const QStringList filesBefore = privateFiles();

  host::Query query;
  // Leaves a runnable query in the object. If a failed read kept it, executeQBE() below would
  // succeed and empty the hit table.
  ASSERT_TRUE(query.readFromString(joinText()));
  const bool read = query.readFromString(QString::fromUtf8(c.text));
  EXPECT_EQ(read, !c.failsOnRead) << query.errorText().toStdString();
  if (read) {
    EXPECT_FALSE(query.executeQBE(":PRIV:SrchHits.DB"));
  } else {
    EXPECT_FALSE(query.executeQBE(":PRIV:SrchHits.DB")) << "a failed read leaves nothing to run";
    EXPECT_EQ(query.lastError().code(), StatusCode::WrongMode);
    // The run without a query has replaced the error with WrongMode, so the text is read again to
    // bring back the reason that the checks below compare.
    query.readFromString(QString::fromUtf8(c.text));  // for the reason below
  }
  EXPECT_EQ(query.lastError().code(), c.code) << query.errorText().toStdString();
  EXPECT_EQ(query.errorText(), QString::fromUtf8(c.message));
  EXPECT_EQ(readRows(":PRIV:SrchHits.DB"), idRows({42, 7}));
  EXPECT_EQ(privateFiles(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryFailureTest,
    testing::Values(
        FailureCase{"NoQueryWord", "SELECT ID FROM DOCS", true, StatusCode::Syntax,
                    "Line 1: a query text begins with \"Query\""},
        FailureCase{"NoEndQuery", "Query\n\nDOCS.DB | ID    |\n        | Check |\n", true, StatusCode::Syntax,
                    "Line 5: the query text does not end with \"EndQuery\""},
        FailureCase{"TextAfterEndQuery", "Query\n\nDOCS.DB | ID |\n | Check |\n\nEndQuery\nmore", true,
                    StatusCode::Syntax, "Line 7: text after \"EndQuery\""},
        FailureCase{"NoTableImage", "Query\n\nEndQuery", true, StatusCode::Syntax,
                    "Line 3: the query has no table image"},
        FailureCase{"LineWithoutFinalBar", "Query\n\nDOCS.DB | ID\n | Check |\n\nEndQuery", true, StatusCode::Syntax,
                    "Line 3: a table image line ends with \"|\""},
        FailureCase{"HeaderWithoutRow", "Query\n\nDOCS.DB | ID |\n\nEndQuery", true, StatusCode::Syntax,
                    "Line 3: the image of DOCS.DB has no row"},
        FailureCase{"CellCountDiffers", "Query\n\nDOCS.DB | ID |\n        | Check | 5 |\n\nEndQuery", true,
                    StatusCode::Syntax, "Line 4: 3 cells, but the header on line 3 has 2"},
        FailureCase{"OperatorUnderTableName", "Query\n\nDOCS.DB | ID |\nDelete  | 5  |\n\nEndQuery", true,
                    StatusCode::Syntax, "Line 4: the cell under the table name must be blank, not \"Delete\""},
        FailureCase{"UnclosedQuoteInCell", "Query\n\nDOCS.DB | ID    | Title |\n        | Check | \"ABC |\n\nEndQuery",
                    true, StatusCode::Syntax, "Line 4: a double quote is not closed"},
        FailureCase{"CriterionMissingCondition",
                    "Query\n\nDOCS.DB | ID    | Title |\n        | Check | ..A.., , ..B.. |\n\nEndQuery", true,
                    StatusCode::Syntax,
                    "Line 4: field Title: Criterion \"..A.., , ..B..\": a condition is missing next to \", \""},
        FailureCase{"ContinuationWithOtherRowCount",
                    "Query\n\nDOCS.DB | ID    |\n        | Check |\n\nDOCS.DB | Title |\n        | ..A.. |\n"
                    "        | ..B.. |\n\nEndQuery",
                    true, StatusCode::Syntax, "Line 6: this image continues DOCS.DB from line 3 but has 2 rows, not 1"},
        FailureCase{"MissingTable", "Query\n\n:PRIV:NOSUCH.DB | ID    |\n                | Check |\n\nEndQuery", false,
                    StatusCode::NotFound, "Line 3: table :PRIV:NOSUCH.DB does not exist"},
        FailureCase{"MissingFieldInJoinOnTheAnswerTable",
                    "Query\n\n:PRIV:SRCHHIT2.DB | ID           |\n                  | Check _join1 |\n\n"
                    ":PRIV:SRCHHITS.DB | IDX    |\n                  | _join1 |\n\nEndQuery",
                    false, StatusCode::NotFound, "Line 6: table :PRIV:SRCHHITS.DB has no field IDX"},
        FailureCase{"TextOnNumberField",
                    "Query\n\nDOCS.DB | ID    | DateYear |\n        | Check | NINETEEN |\n\nEndQuery", false,
                    StatusCode::InvalidValue,
                    "Line 4: DOCS.DB DateYear: \"NINETEEN\" is not a whole number, and the field is Short"},
        FailureCase{"NothingChecked", "Query\n\nDOCS.DB | ID |\n        | 5  |\n\nEndQuery", false, StatusCode::Syntax,
                    "Line 4: this row of DOCS.DB checks no field and is tied to no row that does"},
        FailureCase{
            "AlternativesCheckDifferentFields",
            "Query\n\nDOCS.DB | ID    | Title |\n        | Check | ..A.. |\n        | 5     | Check |\n\nEndQuery",
            false, StatusCode::Syntax,
            "Line 5: rows that are not tied by example elements check different fields (ID; Title)"},
        FailureCase{"ExampleTiesTextToNumber",
                    "Query\n\nDOCS.DB | ID       | Title |\n        | Check _x | _x    |\n\nEndQuery", false,
                    StatusCode::InvalidValue,
                    "Line 4: example element _x ties DOCS.DB ID (Long Integer) to DOCS.DB Title (Alpha)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RunWithoutReadFails) {
  // A new query object gives the same code as one whose last read failed, and no answer file comes
  // into being.
  host::Query query;
  EXPECT_FALSE(query.executeQBE(":PRIV:ANSWER.DB"));
  EXPECT_EQ(query.lastError().code(), StatusCode::WrongMode);
  EXPECT_FALSE(QFile::exists(QDir(privDir_.path()).filePath("ANSWER.DB")));
}

// The answer keeps the checked fields' types and sizes, and goes wherever the answer
// table is named, also outside the private folder.
TEST_F(QueryTest, AnswerTableHasTheCheckedFieldsWithTheirTypes) {
  createTable("DOCS.DB", qbetest::documentStructure(), {document(1, "PLEADINGS", 1993, "SILICONE")});
  // The answer's name has neither alias nor extension and becomes RESULT.DB, as the reads below
  // show. Title only carries a criterion; without Check it is no field of the answer.
  run("Query\n\nDOCS.DB | ItemType | DateYear | Title |\n        | Check    | Check    | ..SIL.. |\n\nEndQuery",
      "Result");
  const host::TableStructure answer = readStructure("RESULT.DB");
  // Fatal, because the lines below index both fields.
  ASSERT_EQ(answer.fields.size(), 2);
  EXPECT_EQ(answer.fields[0].name, "ItemType");
  EXPECT_EQ(answer.fields[0].type, FieldType::Alpha);
  // The size 40 is that of ItemType in documentStructure() and not the length of the value, which
  // has 9 characters.
  EXPECT_EQ(answer.fields[0].size, 40);
  EXPECT_EQ(answer.fields[1].name, "DateYear");
  EXPECT_EQ(answer.fields[1].type, FieldType::Short);
  EXPECT_EQ(readRows("RESULT.DB"), (Rows{{alpha("PLEADINGS"), number(1993)}}));
}

// A criterion of many IDs joined by " OR " selects exactly those documents.
TEST_F(QueryTest, ManyIdsInOneCriterion) {
  Rows docs;
  for (int id = 1; id <= 200000; ++id) docs << idRows({id}).first();
  createTable(":PRIV:IDS.DB", qbetest::idStructure(), docs);
  QStringList ids;
  Rows expected;
  // Every even ID is listed, 100000 in all, and the odd ones between them must stay out. The loop
  // goes upwards, so expected is already in the answer's order.
  for (int id = 2; id <= 200000; id += 2) {
    ids << QString::number(id);
    expected << idRows({id}).first();
  }
  // The check mark and the criterion share one cell, so the criterion runs from the word Check to
  // the closing bar, here across all 100000 IDs.
  run("Query\n\n:PRIV:IDS.DB | ID                |\n             | Check " + ids.join(" OR ") + " |\n\nEndQuery",
      ":PRIV:ANSWER.DB");
  EXPECT_EQ(readRows(":PRIV:ANSWER.DB"), expected);
}

// The old answer table still has records in its write-ahead log, held by an open
// connection: the new answer replaces it, and none of the old log is read back into it.
TEST_F(QueryTest, ReplacesATargetWithALiveWriteAheadLog) {
  createTable(":PRIV:SrchHit2.DB", qbetest::idStructure(), idRows({5, 9}));
  createTable(":PRIV:SrchHits.DB", qbetest::idStructure(), idRows({3, 5, 9}));
  // The resolved path lets the test open the same table file directly, beside the query engine.
  const QString hitsPath = host::Session::current().resolveTable(":PRIV:SrchHits.DB");
  host::Database writer;
  host::Status status;
  ASSERT_TRUE(writer.open(hitsPath, host::Database::Mode::ReadWrite, &status));
  // With automatic checkpoints off, the new record 7 stays in the -wal file and is not copied into
  // the table file while this connection is writing.
  ASSERT_TRUE(
      writer.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; INSERT INTO records VALUES(7);", &status));
  // Makes sure that the case is the one described: there is a log beside the table when the query
  // runs.
  ASSERT_TRUE(QFile::exists(hitsPath + "-wal"));

  run(joinText(), ":PRIV:SrchHits.DB");
  EXPECT_EQ(readRows(":PRIV:SrchHits.DB"), idRows({5, 9}));
  // SQLite normally copies a log into its table file and removes it when the last connection
  // closes. The answer is therefore read once before the close and once after it; a record 7 in
  // the second reading would show that the old log had reached the new table.
  writer.close();
  EXPECT_EQ(readRows(":PRIV:SrchHits.DB"), idRows({5, 9}));
  EXPECT_EQ(privateFiles(), (QStringList{"SRCHHIT2.DB", "SRCHHITS.DB"}));
}

}  // namespace
