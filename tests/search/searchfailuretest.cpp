// The search run when a table it needs cannot be used: the run says so in one box,
// titled "ERROR", that names the table and gives the reason, and never shows a count
// or "No matching records" made from a step done in part. The cases of a missing
// table run on the server too (the table dropped there); those of damaged files, a
// full disk and a read-only folder are the folder store's alone.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "host/messages/messages.h"
#include "host/store/folder/internal/tablefaults.h"
#include "search/searchrun.h"
#include "tests/search/searchfixture.h"

namespace testing_search {
namespace {

struct FailureCase {
  const char* name;
  std::function<void(const SearchCatalogue&)> spoil;
  Criteria criteria;
  const char* heading;      // the box's first lines: "Could Not Read\nTable: NAME!"
  const char* reason;       // a part of the reason that follows them
  bool hitsEmptied = true;  // false where the hit table itself cannot be written
  bool filesOnly = false;   // a fault of the folder store's files
};

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void fillWithGarbage(const QString& path) {
  for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(path + side);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(20000, 'x'));
}

const FailureCase kFailureCases[] = {
    // A private folder that WORKPREP never prepared.
    {"CandidateTableMissing",
     [](const SearchCatalogue& c) { ASSERT_TRUE(c.removeTable(QStringLiteral(":PRIV:SRCHTEMP.DB"))); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Read\nTable: :PRIV:SrchTemp.DB!",
     ":PRIV:SRCHTEMP.DB does not exist"},
    {"HitTableMissing",
     [](const SearchCatalogue& c) { ASSERT_TRUE(c.removeTable(QStringLiteral(":PRIV:SRCHHITS.DB"))); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Write\nTable: :PRIV:SrchHits.DB!",
     ":PRIV:SRCHHITS.DB does not exist",
     false},
    {"PassTableMissing",
     [](const SearchCatalogue& c) { ASSERT_TRUE(c.removeTable(QStringLiteral(":PRIV:SRCHHIT2.DB"))); },
     {{"Manuf1", "BM"}},
     "Could Not Read\nTable: :PRIV:SrchHit2.DB!",
     ":PRIV:SRCHHIT2.DB does not exist"},
    // The main table damaged: a date range reads it, and a run without one copies it.
    {"MainTableDamagedDateRange",
     [](const SearchCatalogue& c) { fillWithGarbage(QDir(c.workDir()).filePath(QStringLiteral("TAVOMAIN.DB"))); },
     {{"StartYear", 93}, {"EndYear", 95}},
     "Could Not Read\nTable: TavoMain.DB!",
     "file is not a database",
     true,
     true},
    {"MainTableDamagedNoDates",
     [](const SearchCatalogue& c) { fillWithGarbage(QDir(c.workDir()).filePath(QStringLiteral("TAVOMAIN.DB"))); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Copy\nTable: TavoMain.DB!",
     "file is not a database",
     true,
     true},
    // A detail table missing is no document without that entry.
    {"ManufacturersMissing",
     [](const SearchCatalogue& c) { ASSERT_TRUE(c.removeTable(QStringLiteral("TAVOMANU.DB"))); },
     {{"Manuf1", "BM"}},
     "Could Not Read\nTable: TavoManu.DB!",
     "TAVOMANU.DB does not exist"},
    {"CandidateTableOnAFullDisk",
     [](const SearchCatalogue&) {
       host::TableFaults::failAfter(search::kCandidateTable, host::TableFaults::Operation::Write);
     },
     {{"StartYear", 93}, {"EndYear", 95}},
     "Could Not Write\nTable: :PRIV:SrchTemp.DB!",
     "The disk holding",
     true,
     true},
    {"PrivateFolderReadOnly",
     [](const SearchCatalogue& c) { host::TableFaults::setReadOnlyFolder(c.privDir(), true); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Write\nTable: :PRIV:SrchHits.DB!",
     "is read-only",
     false,
     true},
};

class SearchFailureCases : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    if (noServerForTheRun()) GTEST_SKIP() << "No test server: scripts/test starts one";
    if (onServerStore() && GetParam().filesOnly) GTEST_SKIP() << "a fault of the folder store's files";
    ASSERT_TRUE(catalogue_.isValid());
    host::setMessageSink(&sink_);
  }
  void TearDown() override {
    host::TableFaults::clear();
    host::setMessageSink(nullptr);
  }

  SearchCatalogue catalogue_;
  host::RecordingSink sink_;
  search::SearchVars vars_;
};

TEST_P(SearchFailureCases, SaysWhyInOneBoxAndFindsNothing) {
  const FailureCase& c = GetParam();
  TestContext first({});
  search::runSearch(vars_, first);  // an earlier run left every document in the hit table
  ASSERT_EQ(tableIds(search::kHitTable), allDocuments());

  c.spoil(catalogue_);
  sink_.clear();
  TestContext context(c.criteria);
  search::runSearch(vars_, context);
  const QStringList shown = boxes(sink_);
  ASSERT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ERROR: %1\n").arg(QString::fromUtf8(c.heading))))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.reason))) << shown[0].toStdString();
  EXPECT_TRUE(vars_.failed);
  if (c.hitsEmptied) {
    EXPECT_TRUE(tableIds(search::kHitTable).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, SearchFailureCases, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A detail table that no value asks for is not needed: its loss fails nothing.
TEST(SearchFailureTest, ADetailTableNoValueNeedsIsNotMissed) {
  if (noServerForTheRun()) GTEST_SKIP() << "No test server: scripts/test starts one";
  SearchCatalogue catalogue;
  ASSERT_TRUE(catalogue.isValid());
  ASSERT_TRUE(catalogue.removeTable(QStringLiteral("TAVONAME.DB")));
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  search::SearchVars vars;
  TestContext context({{"Manuf1", "BM"}});
  search::runSearch(vars, context);
  host::setMessageSink(nullptr);
  EXPECT_EQ(boxes(sink), QStringList{closingBox({1, 3, 6})});
  EXPECT_FALSE(vars.failed);
}

}  // namespace
}  // namespace testing_search
