// The Find Anywhere parser: each query text and the tree it gives, each faulty text
// and the message (with its column) it gives.

#include <gtest/gtest.h>

#include "host/fulltext/queryparser.h"
#include "querytree.h"

namespace {

using host::fulltext::parseQuery;
using host::fulltext::Query;
using host::fulltext::QueryError;

struct TreeCase {
  const char* name;
  const char* text;
  const char* tree;
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.text; }

class QueryParserTreeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(QueryParserTreeTest, GivesTheTree) {
  const TreeCase& c = GetParam();
  Query query;
  QueryError error;
  ASSERT_TRUE(parseQuery(QString::fromUtf8(c.text), &query, &error)) << c.text << ": " << error.message.toStdString();
  EXPECT_EQ(host::testing::queryTree(query.root).toStdString(), c.tree) << c.text;
  EXPECT_EQ(query.text, QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryParserTreeTest,
    testing::Values(
        // Connectors, and a blank as AND.
        TreeCase{"BlankIsAnd", "silicone implant", "(AND silicone implant)"},
        TreeCase{"AndWord", "silicone AND implant", "(AND silicone implant)"},
        TreeCase{"Ampersand", "silicone & implant", "(AND silicone implant)"},
        TreeCase{"ConnectorsInAnyCase", "a and b or c", "(AND a (OR b c))"},
        TreeCase{"OrBindsBeforeBlank", "a OR b c", "(AND (OR a b) c)"},
        TreeCase{"OrBindsBeforeBlankOnTheRight", "a b OR c", "(AND a (OR b c))"},
        TreeCase{"OrBindsBeforeProximity", "a w/5 b OR c", "(w/5 a (OR b c))"},
        TreeCase{"ProximityBindsBeforeAnd", "a b w/5 c", "(AND a (w/5 b c))"},
        TreeCase{"ProximityBindsBeforeExplicitAnd", "a w/5 b AND c", "(AND (w/5 a b) c)"},
        TreeCase{"AndNotLast", "a AND NOT b c", "(AND a (NOT (AND b c)))"},
        TreeCase{"AndNotAfterOr", "a AND NOT b OR c", "(AND a (NOT (OR b c)))"},
        TreeCase{"ButNot", "a b BUT NOT c", "(AND a b (NOT c))"},
        TreeCase{"NotAfterATerm", "a not b", "(AND a (NOT b))"},
        TreeCase{"AndNotTwice", "a AND NOT b AND NOT c", "(AND a (NOT b) (NOT c))"},
        TreeCase{"MinusWord", "silicone -gel", "(AND silicone (NOT gel))"},
        TreeCase{"MinusAlone", "-silicone", "(AND (NOT silicone))"},
        TreeCase{"NotAlone", "NOT silicone", "(AND (NOT silicone))"},
        TreeCase{"MinusInsideOr", "a OR -b", "(OR a (AND (NOT b)))"},
        TreeCase{"MinusGroup", "-(a OR b) c", "(AND (NOT (OR a b)) c)"},
        TreeCase{"MinusPhrase", "a -\"b c\"", "(AND a (NOT \"b c\"))"},
        TreeCase{"DashBeforeNothingIsPunctuation", "a - b", "(AND a b)"},
        TreeCase{"ParenthesesGroup", "(a b) OR c", "(OR (AND a b) c)"},
        TreeCase{"NestedGroupsTakenApart", "a (b (c OR d))", "(AND a b (OR c d))"},
        TreeCase{"WithinOr", "a w/5 (b OR \"c d\")", "(w/5 a (OR b \"c d\"))"},
        TreeCase{"PreInAnyCase", "a PRE/3 b", "(pre/3 a b)"},
        TreeCase{"WithinLimits", "a W/1 b c w/255 d", "(AND (w/1 a b) (w/255 c d))"},
        TreeCase{"ButAloneIsAWord", "a but b", "(AND a but b)"},
        TreeCase{"QuotedConnectorIsAWord", "\"and\" \"or\"", "(AND and or)"},
        // Words as the index cuts and folds them.
        TreeCase{"Phrase", "\"breast implant\"", "\"breast implant\""},
        TreeCase{"PhraseFoldedAndCut", "\"Breast-Implant\" rupture", "(AND \"breast implant\" rupture)"},
        TreeCase{"HyphenMakesAPhrase", "breast-implant", "\"breast implant\""},
        TreeCase{"SlashMakesAPhrase", "3/15", "\"3 15\""}, TreeCase{"AmpersandInsideAWord", "AT&T", "\"at t\""},
        TreeCase{"FullCaseFolding", "STRASSE Straße", "(AND strasse strasse)"},
        TreeCase{"AccentsDropped", "RÉSUMÉ résumé", "(AND resume resume)"},
        TreeCase{"PunctuationLeftOut", "smith , jones !", "(AND smith jones)"},
        TreeCase{"TypographicQuotes", "\u201Csmart quotes\u201D", "\"smart quotes\""},
        // Wildcards.
        TreeCase{"Bang", "implant!", "implant*"}, TreeCase{"TrailingStar", "Implant*", "implant*"},
        TreeCase{"StarsRunTogether", "imp**", "imp*"}, TreeCase{"OneCharacter", "wom?n", "{wom?n}"},
        TreeCase{"LeadingStar", "*cone", "{*cone}"}, TreeCase{"InnerStar", "im*nt", "{im*nt}"},
        TreeCase{"PatternWithEnding", "wom?n!", "{wom?n*}"},
        TreeCase{"WildcardInAPhrase", "\"impl* rupture\"", "\"impl* rupture\""},
        TreeCase{"WildcardAfterAHyphen", "breast-impl*", "\"breast impl*\""},
        // Field scopes, pushed down to the words.
        TreeCase{"Scope", "title:implant", "implant@title"},
        TreeCase{"ScopeInAnyCase", "TITLE:implant", "implant@title"},
        TreeCase{"ScopeThenBlank", "title: implant gel", "(AND implant@title gel)"},
        TreeCase{"ScopeOfTwoFields", "case:smith", "smith@casenumber+casename"},
        TreeCase{"ScopePhrase", "title:\"breast implant\"", "\"breast implant\"@title"},
        TreeCase{"ScopeGroup", "summary:(breast w/5 implant)", "(w/5 breast@summary implant@summary)@summary"},
        TreeCase{"InnerScopeWins", "summary:(a title:b OR c)", "(AND a@summary (OR b@title c@summary))"},
        TreeCase{"ScopeOnOneSide", "title:a w/5 b", "(w/5 a@title b)@title"},
        TreeCase{"ScopeUnderMinus", "a -keyword:gel", "(AND a (NOT gel@keyword))"},
        TreeCase{"EveryScope",
                 "source:a publication:b court:c seealso:d xrefs:e type:f manufacturer:g keyword:h name:i",
                 "(AND a@source b@publication c@court d@seealso e@xrefs f@itemtype g@manufacturer h@keyword "
                 "i@name)"},
        TreeCase{"NoScopeIsWords", "re:implant", "\"re implant\""},
        // Dates and IDs.
        TreeCase{"YearRange", "date:1985..1994", "date[19850101..19941231]"},
        TreeCase{"Month", "date:3/1990", "date[19900301..19900331]"},
        TreeCase{"LeapFebruary", "date:2/1992", "date[19920201..19920229]"},
        TreeCase{"Day", "date:3/15/1990", "date[19900315..19900315]"},
        TreeCase{"TwoDigitYear", "date:93", "date[19930101..19931231]"},
        TreeCase{"MixedRange", "date:3/90..6/15/91", "date[19900301..19910615]"},
        TreeCase{"AtLeast", "date:>=3/1990", "date[19900301..]"}, TreeCase{"Above", "date:>3/1990", "date[19900401..]"},
        TreeCase{"AboveAYear", "date:>1999", "date[20000101..]"}, TreeCase{"Below", "date:<3/1990", "date[..19900228]"},
        TreeCase{"AtMost", "date:<=1990", "date[..19901231]"}, TreeCase{"OpenEnd", "date:1990..", "date[19900101..]"},
        TreeCase{"DateAfterBlank", "DATE: 1990 gel", "(AND date[19900101..19901231] gel)"},
        TreeCase{"OneId", "id:42", "id[42..42]"}, TreeCase{"IdRange", "id:100..250", "id[100..250]"},
        TreeCase{"IdsFrom", "id:>=100", "id[100..]"}, TreeCase{"IdsAbove", "id:>100", "id[101..]"},
        TreeCase{"IdsBelow", "id:<5", "id[..4]"},
        TreeCase{"RangesWithWords", "implant date:1990 -id:7",
                 "(AND implant date[19900101..19901231] (NOT id[7..7]))"}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
  int column;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.text; }

class QueryParserErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(QueryParserErrorTest, NamesTheFaultAndItsColumn) {
  const ErrorCase& c = GetParam();
  Query query;
  QueryError error;
  ASSERT_FALSE(parseQuery(QString::fromUtf8(c.text), &query, &error)) << c.text;
  EXPECT_EQ(error.message.toStdString(), c.message) << c.text;
  EXPECT_EQ(error.column, c.column) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryParserErrorTest,
    testing::Values(
        ErrorCase{"OpenQuote", "silicone AND \"gel", "Unbalanced quote at column 14", 14},
        ErrorCase{"ColumnsCountCharacters", "\U0001F600 \"x", "Unbalanced quote at column 3", 3},
        ErrorCase{"OpenParenthesis", "a (silicone OR gel", "Unbalanced parenthesis at column 3", 3},
        ErrorCase{"StrayParenthesis", "silicone) gel", "Unbalanced parenthesis at column 9", 9},
        ErrorCase{"NothingAfterAnd", "silicone AND", "AND has nothing after it at column 10", 10},
        ErrorCase{"NothingAfterAndInGroup", "(a &) b", "& has nothing after it at column 4", 4},
        ErrorCase{"NothingBeforeOr", "OR gel", "OR has nothing before it at column 1", 1},
        ErrorCase{"TwoConnectors", "a AND OR b", "OR has nothing before it at column 7", 7},
        ErrorCase{"NothingBeforeAndNot", "and not b", "AND NOT has nothing before it at column 1", 1},
        ErrorCase{"NothingAfterButNot", "a BUT NOT", "BUT NOT has nothing after it at column 3", 3},
        ErrorCase{"NothingAfterNot", "a OR NOT", "NOT has nothing after it at column 6", 6},
        ErrorCase{"NothingAfterWithin", "a w/5", "w/5 has nothing after it at column 3", 3},
        ErrorCase{"NothingBeforeWithin", "w/5 a", "w/5 has nothing before it at column 1", 1},
        ErrorCase{"ScopeAtTheEnd", "gel title:", "title: has nothing after it at column 5", 5},
        ErrorCase{"ScopeBeforeConnector", "title: AND x", "title: has nothing after it at column 1", 1},
        ErrorCase{"Empty", "", "Nothing to search for at column 1", 1},
        ErrorCase{"Blanks", "   ", "Nothing to search for at column 1", 1},
        ErrorCase{"PunctuationAlone", "... ,", "Nothing to search for at column 1", 1},
        ErrorCase{"EmptyGroup", "a ( )", "The parentheses hold nothing at column 3", 3},
        ErrorCase{"EmptyQuotes", "a \"\"", "The quotes hold no word at column 3", 3},
        ErrorCase{"WildcardAlone", "a *", "A wildcard needs a letter or digit beside it at column 3", 3},
        ErrorCase{"QuestionMarkAlone", "a -?", "A wildcard needs a letter or digit beside it at column 4", 4},
        ErrorCase{"DayThatCannotBe", "date:2/30/1990", "There is no date 2/30/1990 at column 6", 6},
        ErrorCase{"NoLeapDay", "date:2/29/1990", "There is no date 2/29/1990 at column 6", 6},
        ErrorCase{"MonthThatCannotBe", "date:1985..13/1990", "There is no date 13/1990 at column 12", 12},
        ErrorCase{"YearZero", "date:>=0", "There is no date 0 at column 8", 8},
        ErrorCase{"DateNotWritten", "date:March",
                  "A date is a year, month/year or month/day/year (1985, 3/1990, 3/15/1990) at column 6", 6},
        ErrorCase{"DateBackwards", "gel date:1994..1985", "The range 1994..1985 ends before it starts at column 10",
                  10},
        ErrorCase{"DateWithNothing", "date:", "date: has nothing after it at column 1", 1},
        ErrorCase{"DateBeforeParenthesis", "date:(1990)", "date: has nothing after it at column 1", 1},
        ErrorCase{"IdNotANumber", "id:abc", "An ID is a whole number (42, 100..250, >=100) at column 4", 4},
        ErrorCase{"IdBackwards", "id:250..100", "The range 250..100 ends before it starts at column 4", 4},
        ErrorCase{"RangeOfNothing", "id:..", "A range needs a value on at least one side of .. at column 4", 4},
        ErrorCase{"WithinZero", "a w/0 b", "w/0 asks for 0 words: the number must be from 1 to 255 at column 3", 3},
        ErrorCase{"WithinTooFar", "a pre/256 b",
                  "pre/256 asks for 256 words: the number must be from 1 to 255 at column 3", 3},
        ErrorCase{"WithinSentence", "a w/s b",
                  "w/s is not a connector here: use w/N or pre/N with N from 1 to 255 at column 3", 3},
        ErrorCase{"WithinAnAndGroup", "(a b) w/5 c", "w/5 joins words, phrases or OR groups of them at column 7", 7},
        ErrorCase{"WithinChained", "a w/5 b w/3 c", "w/3 joins words, phrases or OR groups of them at column 9", 9},
        ErrorCase{"WithinANegation", "a w/5 -b", "w/5 joins words, phrases or OR groups of them at column 3", 3},
        ErrorCase{"WithinADate", "date:1990 pre/2 b", "pre/2 joins words, phrases or OR groups of them at column 11",
                  11},
        ErrorCase{"WithinAcrossFields", "title:a w/5 summary:b",
                  "w/5 cannot join words of different fields at column 9", 9},
        ErrorCase{"ScopeSplitsAWithin", "summary:(title:a w/5 b)",
                  "summary: puts the two sides of w/5 in different fields at column 1", 1}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(QueryParserTest, NestingBeyondAnyTypedQueryIsRefused) {
  const QString deep = QString(200, QLatin1Char('(')) + QStringLiteral("a") + QString(200, QLatin1Char(')'));
  Query query;
  QueryError error;
  ASSERT_FALSE(parseQuery(deep, &query, &error));
  EXPECT_EQ(error.message, QStringLiteral("Too many parentheses inside one another at column 65"));
  const QString fine = QString(60, QLatin1Char('(')) + QStringLiteral("a") + QString(60, QLatin1Char(')'));
  EXPECT_TRUE(parseQuery(fine, &query, &error)) << error.message.toStdString();
}

TEST(QueryParserTest, LongChainsAndDeepPrefixesNeitherCrashNorCrawl) {
  Query query;
  QueryError error;
  QStringList alternatives;
  for (int i = 0; i < 20000; ++i) alternatives << QStringLiteral("w%1").arg(i);
  ASSERT_TRUE(parseQuery(alternatives.join(QStringLiteral(" OR ")), &query, &error)) << error.message.toStdString();
  EXPECT_EQ(query.root.children.size(), 20000);
  ASSERT_TRUE(parseQuery(alternatives.join(QLatin1Char(' ')), &query, &error));
  EXPECT_EQ(query.root.children.size(), 20000);
  // Prefixes one inside the other, as deep as parentheses may go and deeper.
  for (const QString& prefix : {QStringLiteral("NOT "), QStringLiteral("title:"), QStringLiteral("-title:")}) {
    QString text;
    for (int i = 0; i < 30; ++i) text += prefix;
    EXPECT_TRUE(parseQuery(text + QStringLiteral("a"), &query, &error)) << prefix.toStdString();
    for (int i = 0; i < 200000; ++i) text += prefix;
    ASSERT_FALSE(parseQuery(text + QStringLiteral("a"), &query, &error)) << prefix.toStdString();
    EXPECT_TRUE(error.message.startsWith(QStringLiteral("Too many NOT, - or field names in a row at column ")))
        << error.message.toStdString();
  }
}

TEST(QueryParserTest, ColumnsOfTheTreeSayWhereEachPartStarts) {
  Query query;
  QueryError error;
  ASSERT_TRUE(parseQuery(QStringLiteral("gel  \"breast implant\" OR title:x"), &query, &error));
  ASSERT_EQ(query.root.children.size(), 2);
  EXPECT_EQ(query.root.children[0].column, 1);
  const host::fulltext::Node& alternatives = query.root.children[1];
  EXPECT_EQ(alternatives.column, 6);
  EXPECT_EQ(alternatives.children[0].column, 6);
  EXPECT_EQ(alternatives.children[1].column, 26);
}

}  // namespace
