// The search run on the fixture catalogue: which documents each set of criteria
// leaves in the hit table, and which boxes the run shows on the way.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/tcursor.h"
#include "search/searchrun.h"
#include "statementwatch.h"
#include "tests/search/searchfixture.h"

namespace testing_search {
namespace {

using search::kHitTable;

struct RunCase {
  const char* name;
  Criteria criteria;
  QList<qint32> found;
  QStringList boxesBeforeClosing;  // boxes the run shows before the closing one
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (noServerForTheRun()) GTEST_SKIP() << "No test server: scripts/test starts one";
    ASSERT_TRUE(catalogue_.isValid());
    host::setMessageSink(&sink_);
  }
  void TearDown() override { host::setMessageSink(nullptr); }

  // One press of Run Search with these criteria, on the same form variables.
  QStringList run(const Criteria& criteria) {
    sink_.clear();
    TestContext context(criteria);
    search::runSearch(vars_, context);
    waitTexts_ = context.waitTexts;
    return boxes(sink_);
  }

  SearchCatalogue catalogue_;
  host::RecordingSink sink_;
  search::SearchVars vars_;
  QStringList waitTexts_;
};

class SearchRunCases : public SearchRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SearchRunCases, LeavesTheDocumentsFoundInTheHitTable) {
  const RunCase& c = GetParam();
  const QStringList shown = run(c.criteria);
  EXPECT_EQ(tableIds(kHitTable), c.found);
  EXPECT_EQ(shown, c.boxesBeforeClosing + QStringList{closingBox(c.found)});
}

const QList<qint32> kAll = allDocuments();
const QString kInvalid = QStringLiteral("\nIs INVALID!");

INSTANTIATE_TEST_SUITE_P(
    Dates, SearchRunCases,
    ::testing::Values(
        RunCase{"NoCriterionCountsEveryDocument", {}, kAll, {}},
        // 1/1/93 alone: a document of that day, and one with the year but no month.
        RunCase{"StartYearAloneIsItsFirstOfJanuary", {{"StartYear", 93}}, {1, 4}, {}},
        RunCase{"YearToYear", {{"StartYear", 93}, {"EndYear", 94}}, {1, 2, 3, 4, 5, 6, 7}, {}},
        // Document 3 has no day: it counts as the first of February.
        RunCase{"MonthToMonth", {{"StartMonth", 2}, {"StartYear", 93}, {"EndMonth", 2}, {"EndYear", 93}}, {2, 3}, {}},
        RunCase{
            "DayToDayBothEndsIncluded",
            {{"StartMonth", 4}, {"StartDay", 15}, {"StartYear", 93}, {"EndMonth", 6}, {"EndDay", 30}, {"EndYear", 93}},
            {5, 6},
            {}},
        RunCase{"FourDigitYearsAsTyped", {{"StartYear", 1993}, {"EndYear", 1993}}, {1, 2, 3, 4, 5, 6}, {}},
        RunCase{"YearsAfter1999", {{"StartYear", 2000}, {"EndYear", 2009}}, {11}, {}},
        RunCase{"StartDayWithoutMonthIsIgnored", {{"StartDay", 15}, {"StartYear", 93}}, {1, 4}, {}},
        RunCase{"EndFieldsWithoutStartYearAreIgnored", {{"EndMonth", 5}, {"EndYear", 93}}, kAll, {}},
        RunCase{"EndBeforeStartFindsNothing", {{"StartYear", 94}, {"EndYear", 93}}, {}, {}},
        // A valid range with no document in it ends the run: the title criterion
        // must not be searched over the whole catalogue.
        RunCase{"RangeWithoutDocumentsFindsNothing", {{"StartYear", 5}, {"DocumentTitle", "SILICONE"}}, {}, {}},
        RunCase{"ImpossibleStartDay",
                {{"StartMonth", 2}, {"StartDay", 30}, {"StartYear", 93}, {"EndYear", 150}},
                {},
                {"ERROR: Start Date : 02/30/93" + kInvalid}},
        RunCase{"ThreeDigitStartYear", {{"StartYear", 150}}, {}, {"ERROR: Start Date : 00/00/150" + kInvalid}},
        RunCase{"FiveDigitStartYear",
                {{"StartMonth", 7}, {"StartYear", 19930}},
                {},
                {"ERROR: Start Date : 07/00/19930" + kInvalid}},
        RunCase{
            "StartMonth13", {{"StartMonth", 13}, {"StartYear", 93}}, {}, {"ERROR: Start Date : 13/00/93" + kInvalid}},
        RunCase{"LetterInStartMonth",
                {{"StartMonth", "A"}, {"StartYear", 93}},
                {},
                {"ERROR: Start Date : 0A/00/93" + kInvalid}},
        RunCase{"EndYearOutOfRangeIsInfo",
                {{"StartYear", 93}, {"EndDay", 4}, {"EndYear", 150}},
                {},
                {"INFO: End Date : 00/04/150" + kInvalid}},
        RunCase{"EndDayPastTheMonth",
                {{"StartYear", 93}, {"EndMonth", 4}, {"EndDay", 31}, {"EndYear", 93}},
                {},
                {"ERROR: End Date : 04/31/93" + kInvalid}},
        RunCase{"EndMonth13",
                {{"StartYear", 93}, {"EndMonth", 13}, {"EndYear", 94}},
                {},
                {"ERROR: End Date : 13/00/94" + kInvalid}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Fields, SearchRunCases,
    ::testing::Values(
        // Both words, either order, any case: 9 is stored in lower case, 11 the other way round.
        RunCase{"ItemTypeWithComma", {{"DocumentType", "ARTICLE,MEDICAL"}}, {1, 9, 11}, {}},
        RunCase{"ItemTypeWithoutCommaIsExact", {{"DocumentType", "WITNESSES"}}, {3}, {}},
        RunCase{"ItemTypeKeepsTheBlankAfterTheComma", {{"DocumentType", "EXPERTS, DEFENSE"}}, {8}, {}},
        // Alone in the cell these words would be a mark or an example, not a value.
        RunCase{"ItemTypeCheckIsAValue", {{"DocumentType", "CHECK"}}, {}, {}},
        RunCase{"ItemTypeUnderscoreIsAValue", {{"DocumentType", "_X"}}, {}, {}},
        RunCase{"TitleAndCourtMustBothHold", {{"DocumentTitle", "MOTION"}, {"CourtName", "COURT"}}, {6, 7}, {}},
        RunCase{"TitleFindsLowerCaseData", {{"DocumentTitle", "GEL"}}, {9}, {}},
        RunCase{"DateAndTitle", {{"StartYear", 93}, {"EndYear", 94}, {"DocumentTitle", "SILICONE"}}, {1}, {}},
        RunCase{"CriteriaThatMatchNothing", {{"DocumentTitle", "NO SUCH TITLE"}}, {}, {}},
        // Each value holds characters that mean something in a query; document 12
        // matches what they would mean unquoted, document 10 holds them.
        RunCase{"CommaSearchedLiterally", {{"DocumentTitle", "A, B"}}, {10}, {}},
        RunCase{"BarSearchedLiterally", {{"DocumentSource", "X|Y"}}, {10}, {}},
        RunCase{"DotsSearchedLiterally", {{"SeeAlso", "1..2"}}, {10}, {}},
        RunCase{"QuoteSearchedLiterally", {{"Summary", "\"QUOTED\""}}, {10}, {}},
        RunCase{"OrSearchedLiterally", {{"CrossReferences", "A OR B"}}, {10}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Details, SearchRunCases,
    ::testing::Values(
        // 6 carries "bm" in lower case.
        RunCase{"ManufacturerBmOrDc", {{"Manuf1", "BM"}, {"Manuf2", "DC"}}, {1, 2, 3, 6}, {}},
        RunCase{"ManufacturerInALaterSlotOnly", {{"Manuf3", "DC"}}, {2, 3}, {}},
        // "LUPUS" is not "LUPUS NEPHRITIS" (2); 5 carries "lupus".
        RunCase{"KeywordsMustBeEqual", {{"KeyWord1", "LUPUS"}}, {1, 5, 7}, {}},
        // 3 passes by its second name entry, 7 by a lower-case one.
        RunCase{"NameContainsTheValue", {{"DocName1", "SMITH"}}, {1, 2, 3, 7}, {}},
        RunCase{"AllThreeKindsTogether",
                {{"Manuf1", "BM"}, {"Manuf2", "NA"}, {"KeyWord4", "RUPTURE"}, {"DocName2", "DOE"}},
                {3},
                {}},
        RunCase{"DetailsNarrowTheFieldCriteria", {{"DocumentTitle", "MOTION"}, {"KeyWord1", "RUPTURE"}}, {7}, {}},
        // MG is carried only by 5, which has no silicone title: nothing is left.
        RunCase{"DetailValueNoHitCarries", {{"DocumentTitle", "SILICONE"}, {"Manuf1", "MG"}}, {}, {}},
        RunCase{"LaterPassValueNoHitCarries", {{"Manuf1", "BM"}, {"DocName1", "BROWN"}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values typed as a user types them are searched for as they stand: whatever the
// query language or a pattern would read in them is taken literally, and an accent
// typed as a combining mark matches the precomposed letter (and the other way round).
INSTANTIATE_TEST_SUITE_P(
    Literals, SearchRunCases,
    ::testing::Values(
        // Unquoted, "CHECK" would be a mark and "_X" an example, leaving REQUESTS / MEMOS.
        RunCase{"ItemTypeStartingWithCheck", {{"DocumentType", "CHECK REQUESTS"}}, {13}, {}},
        RunCase{"ItemTypeStartingWithAnExample", {{"DocumentType", "_X MEMOS"}}, {15}, {}},
        // Read as a pattern "..DR..." would ask for a name ending in a dot.
        RunCase{"NameEndingInADot", {{"DocName1", "DR."}}, {4, 10, 12}, {}},
        RunCase{"NameHoldingTwoDots", {{"DocName1", "DR.."}}, {10}, {}},
        RunCase{"InitialWithADot", {{"DocName1", "J."}}, {3}, {}},
        RunCase{"NameDotsAreNotAnyRun", {{"DocName1", "A..B"}}, {10}, {}},
        RunCase{"TitleTypedWithACombiningAccent", {{"DocumentTitle", QString::fromUtf8("E\xCC\x81TUDE")}}, {13}, {}},
        RunCase{"TitleStoredWithACombiningAccent",
                {{"DocumentTitle", QString::fromUtf8("\xC3\x89"
                                                     "COLE")}},
                {14},
                {}},
        RunCase{"NameTypedWithACombiningAccent", {{"DocName1", QString::fromUtf8("RENE\xCC\x81")}}, {14}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks at the edges of a typed value are not part of it; blanks inside it are.
INSTANTIATE_TEST_SUITE_P(
    Blanks, SearchRunCases,
    ::testing::Values(RunCase{"ItemTypeWithABlankBefore", {{"DocumentType", " WITNESSES"}}, {3}, {}},
                      RunCase{"ItemTypeWithABlankAfter", {{"DocumentType", "WITNESSES "}}, {3}, {}},
                      RunCase{"ItemTypeWithACommaAndBlanksAround", {{"DocumentType", "  EXPERTS, DEFENSE "}}, {8}, {}},
                      RunCase{"TitleWithABlankAfter", {{"DocumentTitle", "REPORT "}}, {8, 10}, {}},
                      RunCase{"TitleWithTabsAround", {{"DocumentTitle", "\tGEL\t"}}, {9}, {}},
                      RunCase{"InnerBlanksStay", {{"DocumentTitle", " A, B "}}, {10}, {}},
                      RunCase{"KeywordWithBlanksAround", {{"KeyWord1", " LUPUS "}}, {1, 5, 7}, {}},
                      RunCase{"NameWithABlankBefore", {{"DocName1", " SMITH"}}, {1, 2, 3, 7}, {}},
                      RunCase{"ManufacturerWithABlankAfter", {{"Manuf3", "DC "}}, {2, 3}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchRunTest, SameKeywordTwiceEntersThePassTableTwiceAndTheHitTableOnce) {
  // Step by step, to look at the pass table before the name pass empties it.
  TestContext context({{"KeyWord1", "LUPUS"}, {"KeyWord2", "LUPUS"}});
  vars_.searchStep = search::step::Dates;
  while (vars_.searchStep != search::step::Name) {
    ASSERT_NE(vars_.searchStep, search::step::Done);
    search::runSearchStep(vars_, context);
  }
  EXPECT_EQ(tableIds(search::kPassTable), (QList<qint32>{1, 1, 5, 5, 7, 7}));
  EXPECT_EQ(tableIds(kHitTable), (QList<qint32>{1, 5, 7}));
}

TEST_F(SearchRunTest, ClosingTextsAreExact) {
  EXPECT_EQ(run({{"DocumentType", "WITNESSES"}}).last(), "ATTENTION: 1 Matching records\nwere found!");
  EXPECT_EQ(run({{"DocumentType", "NONE"}}).last(), "ATTENTION: No matching records\nwere found!");
  EXPECT_EQ(run({}).last(), "ATTENTION: 16 Matching records\nwere found!");
}

// A run that ends early must not hand on what an earlier run found.
TEST_F(SearchRunTest, EveryRunStartsWithAnEmptyHitTable) {
  const Criteria endings[] = {
      {{"StartMonth", 2}, {"StartDay", 30}, {"StartYear", 93}},  // invalid date
      {{"StartYear", 94}, {"EndYear", 93}},                      // empty range
      {{"DocumentTitle", "NO SUCH TITLE"}},                      // criteria match nothing
      {{"Manuf1", "XX"}},                                        // detail value nobody carries
  };
  for (const Criteria& ending : endings) {
    run({});
    ASSERT_EQ(tableIds(kHitTable), kAll);
    const QStringList shown = run(ending);
    EXPECT_TRUE(tableIds(kHitTable).isEmpty()) << shown.join(" / ").toStdString();
    EXPECT_EQ(shown.last(), closingBox({}));
  }
}

TEST_F(SearchRunTest, FailedQueryEndsTheRunWithNoDocument) {
  run({});
  ASSERT_EQ(tableIds(kHitTable), kAll);
  // The answer table cannot be written.
  ASSERT_TRUE(catalogue_.makeUnwritable(QStringLiteral("SRCHTMP2.DB")));
  EXPECT_EQ(run({{"DocumentTitle", "SILICONE"}}),
            (QStringList{"ERROR: Query Failed!", "ATTENTION: No matching records\nwere found!"}));
  EXPECT_TRUE(tableIds(kHitTable).isEmpty());
}

// A work table that cannot be read when the run asks whether it is empty is
// reported with the reason; it is never taken for "no documents" (the run would
// then say none were found, or search the whole catalogue instead of a range), and
// the run ends with that box: no count and no "No matching records" follow.
TEST_F(SearchRunTest, AnUnreadableWorkTableIsAnErrorNotAnEmptyTable) {
  struct Case {
    const char* name;
    const char* armedAt;  // the wait text after which reading the table fails
    QString table;
    Criteria criteria;
    QStringList boxes;  // beyond the first line of the ERROR box
  };
  const QString unreadable = QStringLiteral("ERROR: Could Not Read\nTable: %1!\n");
  const QString unwritable = QStringLiteral("ERROR: Could Not Write\nTable: %1!\n");
  const QList<Case> cases = {
      {"the candidate table, before the query", "Checking Date Range", search::kCandidateTable, {}, {}},
      {"the answer, after the query", "Running Query 1", search::kAnswerTable, {{"DocumentTitle", "SILICONE"}}, {}},
      {"the hit table, for the closing box", "Checking Names", kHitTable, {}, {}},
  };
  // Arms the fault on the table once the run shows the wait text.
  class ArmingContext : public TestContext {
   public:
    ArmingContext(const Case& c, SearchCatalogue& catalogue)
        : TestContext(c.criteria), case_(c), catalogue_(catalogue) {}
    void showWaitMessage(const QString& text) override {
      TestContext::showWaitMessage(text);
      if (text == QLatin1String(case_.armedAt)) {
        EXPECT_TRUE(catalogue_.makeUnreadable(case_.table));
      }
    }

   private:
    const Case& case_;
    SearchCatalogue& catalogue_;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.clear();
    ArmingContext context(c, catalogue_);
    search::runSearch(vars_, context);
    catalogue_.makeReadableAgain();
    const QStringList shown = boxes(sink_);
    EXPECT_EQ(shown.size(), c.boxes.size() + 1) << shown.join(" / ").toStdString();
    // On the server a table its user may not read cannot be filled either where the
    // fill reads it (an emptiness check): a write failure names it as well.
    const bool onServer = qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server");
    EXPECT_TRUE(shown.value(0).startsWith(unreadable.arg(c.table)) ||
                (onServer && shown.value(0).startsWith(unwritable.arg(c.table))))
        << shown.value(0).toStdString();
    EXPECT_EQ(shown.mid(1), c.boxes);
  }
}

TEST_F(SearchRunTest, WaitTextsFollowTheSteps) {
  run({});
  EXPECT_EQ(waitTexts_, (QStringList{"Checking Date Range", "Creating Work File - Please Wait!", "Running Query 1",
                                     "Checking Manufacturers", "Checking Key Words", "Checking Names"}));
  run({{"StartYear", 93}, {"EndYear", 94}, {"Manuf1", "BM"}, {"KeyWord1", "RUPTURE"}, {"DocName1", "SMITH"}});
  EXPECT_EQ(waitTexts_, (QStringList{"Checking Date Range", "Running Query 1", "Checking Manufacturers",
                                     "Running Manufacturer Query", "Checking Key Words", "Running KeyWord Query",
                                     "Checking Names", "Running Name Query"}));
  EXPECT_EQ(tableIds(kHitTable), (QList<qint32>{3}));
}

TEST_F(SearchRunTest, CandidateTableHoldsTheRangeAndIsEmptiedByEveryRun) {
  run({{"StartMonth", 2}, {"StartYear", 93}, {"EndMonth", 2}, {"EndYear", 93}});
  EXPECT_EQ(tableIds(search::kCandidateTable), (QList<qint32>{2, 3}));
  EXPECT_EQ(vars_.startDate, QDate(1993, 2, 1));
  EXPECT_EQ(vars_.endDate, QDate(1993, 2, 28));
  EXPECT_FALSE(vars_.dateStop);
  run({{"StartYear", 150}});
  EXPECT_TRUE(tableIds(search::kCandidateTable).isEmpty());
  EXPECT_TRUE(vars_.dateStop);
  EXPECT_FALSE(vars_.noDates);
  run({{"DocumentTitle", "MOTION"}});
  EXPECT_TRUE(vars_.noDates);
  EXPECT_EQ(tableIds(search::kCandidateTable), kAll);  // the whole main table, copied
}

// Adds a document to the main table (by a connection of its own) when the query is
// about to run: after the candidate table was made, before it is read.
class AddingContext : public TestContext {
 public:
  using TestContext::TestContext;
  void showWaitMessage(const QString& text) override {
    TestContext::showWaitMessage(text);
    if (text != QLatin1String("Running Query 1")) return;
    host::tCursor main;
    added = main.open(search::kMainTable) && main.edit() && main.insertRecord() &&
            main.setFieldValue(QStringLiteral("ID"), 900) &&
            main.setFieldValue(QStringLiteral("Title"), QStringLiteral("SILICONE ADDED")) && main.updateRecord();
  }
  bool added = false;
};

// The candidate table and what the run found are of one state of the catalogue,
// whenever another connection writes the main table during the run.
TEST_F(SearchRunTest, ADocumentAddedWhileTheQueryRunsIsInTheCandidatesAndHitsAlike) {
  for (const Criteria& criteria : {Criteria{}, Criteria{{"DocumentTitle", "SILICONE"}}}) {
    AddingContext context(criteria);
    search::runSearch(vars_, context);
    ASSERT_TRUE(context.added);
    const QList<qint32> candidates = tableIds(search::kCandidateTable);
    const QList<qint32> hits = tableIds(kHitTable);
    // The whole main table, before or after the document came.
    EXPECT_TRUE(candidates == kAll || candidates == kAll + QList<qint32>{900});
    EXPECT_EQ(hits.contains(900), candidates.contains(900));
    for (qint32 id : hits) EXPECT_TRUE(candidates.contains(id)) << id;
    if (criteria.isEmpty()) {
      EXPECT_EQ(hits, candidates);
    }
    host::tCursor main;
    ASSERT_TRUE(main.open(search::kMainTable) && main.edit() && main.locate(1, 900) && main.deleteRecord());
  }
}

TEST_F(SearchRunTest, MainQueryTextIsExact) {
  run({{"DocumentType", "EXPERTS, DEFENSE"}, {"DocumentTitle", "SILICONE"}, {"CrossReferences", "A, B"}});
  EXPECT_EQ(vars_.queryText,
            "Query\n\n"
            ":PRIV:SRCHTEMP.DB | ID     | ItemType     | DateMon |\n"
            "                  | Check  | ..EXPERTS.., .. DEFENSE.. |         |\n\n"
            ":PRIV:SRCHTEMP.DB | DateDay | DateYear | Title        |\n"
            "                  |         |          | ..SILICONE.. |\n\n"
            ":PRIV:SRCHTEMP.DB | Source        | Court        |\n"
            "                  |  |  |\n\n"
            ":PRIV:SRCHTEMP.DB | CaseNum     | CaseName    |\n"
            "                  |  |  |\n\n"
            ":PRIV:SRCHTEMP.DB | PubName    | VolumeNum  |\n"
            "                  |  |  |\n\n"
            ":PRIV:SRCHTEMP.DB | IssueNum     | SeeAlso    |\n"
            "                  |  |  |\n\n"
            ":PRIV:SRCHTEMP.DB | Summary    | Xrefs       |\n"
            "                  |  | ..\"A, B\".. |\n\n"
            "EndQuery");
}

TEST_F(SearchRunTest, JoinTextIsExact) {
  run({{"Manuf1", "DC"}});
  EXPECT_EQ(vars_.queryText,
            "Query\n\n"
            ":PRIV:SRCHHIT2.DB | ID           |\n"
            "                  | Check _join1 |\n\n"
            ":PRIV:SRCHHITS.DB | ID     |\n"
            "                  | _join1 |\n\n"
            "EndQuery");
}

// Another user's process adds a document to the main table of QUENNET_TEST_WORKDIR:
// ID QUENNET_TEST_ID, Title QUENNET_TEST_TITLE.
TEST(MainTableWriterHelper, AddsADocumentForTheParentTest) {
  const QString workDir = qEnvironmentVariable("QUENNET_TEST_WORKDIR");
  if (workDir.isEmpty()) GTEST_SKIP() << "runs only as the second process of the search run tests";
  host::Session::current().setWorkDir(workDir);
  host::tCursor main;
  ASSERT_TRUE(main.open(QStringLiteral("TAVOMAIN.DB")) && main.edit() && main.insertRecord());
  ASSERT_TRUE(main.setFieldValue(QStringLiteral("ID"), qEnvironmentVariable("QUENNET_TEST_ID").toLongLong()));
  ASSERT_TRUE(main.setFieldValue(QStringLiteral("Title"), qEnvironmentVariable("QUENNET_TEST_TITLE")));
  ASSERT_TRUE(main.updateRecord()) << main.errorText().toStdString();
  ASSERT_TRUE(main.close());
}

// Starts that process once, as soon as the query's answer has been read from the
// main table (in the candidate table's place) and before the step ends: every
// connection opened while one exists is watched, and the end of the statement that
// writes the answer from an input on the main table's file is the moment.
class WritesTheMainTableDuringTheQuery {
 public:
  WritesTheMainTableDuringTheQuery(qint32 id, const QString& title)
      : id_(id),
        title_(title),
        path_(QFileInfo(host::Session::current().resolveTable(QStringLiteral("TAVOMAIN.DB"))).canonicalFilePath()),
        watch_(testing_support::StatementWatch::Moment::Ends,
               [this](sqlite3_stmt* statement) { statementEnds(statement); }) {}
  // The other process's exit status, -1 while it has not run.
  int written() const { return status_; }

 private:
  void statementEnds(sqlite3_stmt* statement) {
    if (status_ != -1 || !QByteArray(sqlite3_sql(statement)).startsWith("INSERT INTO main.records")) return;
    bool readsMain = false;
    for (int input = 0; input < 8; ++input) {
      const QByteArray schema = QByteArray("input") + QByteArray::number(input);
      if (testing_support::StatementWatch::fileOf(statement, schema.constData()) == path_) readsMain = true;
    }
    if (!readsMain) return;
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), host::Session::current().workDir());
    environment.insert(QStringLiteral("QUENNET_TEST_ID"), QString::number(id_));
    environment.insert(QStringLiteral("QUENNET_TEST_TITLE"), title_);
    other.setProcessEnvironment(environment);
    other.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=MainTableWriterHelper.*")});
    status_ = other.waitForFinished(30000) ? other.exitCode() : 99;
  }

  qint32 id_;
  QString title_;
  QString path_;
  int status_ = -1;
  testing_support::StatementWatch watch_;
};

// A document another user stores while the query reads the main table in the place
// of the candidate table not yet copied: the step copies the candidate table then and
// reads it again, so that what it found and the candidate table are of one state of
// the catalogue, the new document in both.
TEST_F(SearchRunTest, ADocumentStoredWhileTheQueryReadsIsInTheHitsAsInTheCandidates) {
  WritesTheMainTableDuringTheQuery other(100, QStringLiteral("SILICONE SHELL"));
  run({{"DocumentTitle", "SILICONE"}});
  ASSERT_EQ(other.written(), 0) << "the other user's process did not store its document";
  EXPECT_EQ(tableIds(QStringLiteral(":PRIV:SRCHTEMP.DB")), allDocuments() + QList<qint32>{100});
  EXPECT_EQ(tableIds(kHitTable), (QList<qint32>{1, 9, 11, 100}));
}

}  // namespace
}  // namespace testing_search
