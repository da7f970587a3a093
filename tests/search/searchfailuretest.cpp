// The search run when a table it needs cannot be used: the run says so in one box,
// titled "ERROR", that names the table and gives the reason, and never shows a count
// or "No matching records" made from a step done in part.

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
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

void removeTable(const QString& folder, const QString& file) {
  QDir dir(folder);
  for (const QString& name : dir.entryList({file + QStringLiteral("*")}, QDir::Files)) ASSERT_TRUE(dir.remove(name));
}

void fillWithGarbage(const QString& path) {
  for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(path + side);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(20000, 'x'));
}

const FailureCase kFailureCases[] = {
    // A private folder that WORKPREP never prepared.
    {"CandidateTableMissing",
     [](const SearchCatalogue& c) { removeTable(c.privDir(), QStringLiteral("SRCHTEMP.DB")); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Read\nTable: :PRIV:SrchTemp.DB!",
     ":PRIV:SRCHTEMP.DB does not exist"},
    {"HitTableMissing",
     [](const SearchCatalogue& c) { removeTable(c.privDir(), QStringLiteral("SRCHHITS.DB")); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Write\nTable: :PRIV:SrchHits.DB!",
     ":PRIV:SRCHHITS.DB does not exist",
     false},
    {"PassTableMissing",
     [](const SearchCatalogue& c) { removeTable(c.privDir(), QStringLiteral("SRCHHIT2.DB")); },
     {{"Manuf1", "BM"}},
     "Could Not Read\nTable: :PRIV:SrchHit2.DB!",
     ":PRIV:SRCHHIT2.DB does not exist"},
    // The main table damaged: a date range reads it, and a run without one copies it.
    {"MainTableDamagedDateRange",
     [](const SearchCatalogue& c) { fillWithGarbage(QDir(c.workDir()).filePath(QStringLiteral("TAVOMAIN.DB"))); },
     {{"StartYear", 93}, {"EndYear", 95}},
     "Could Not Read\nTable: TavoMain.DB!",
     "file is not a database"},
    {"MainTableDamagedNoDates",
     [](const SearchCatalogue& c) { fillWithGarbage(QDir(c.workDir()).filePath(QStringLiteral("TAVOMAIN.DB"))); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Copy\nTable: TavoMain.DB!",
     "file is not a database"},
    // A detail table missing is no document without that entry.
    {"ManufacturersMissing",
     [](const SearchCatalogue& c) { removeTable(c.workDir(), QStringLiteral("TAVOMANU.DB")); },
     {{"Manuf1", "BM"}},
     "Could Not Read\nTable: TavoManu.DB!",
     "TAVOMANU.DB does not exist"},
    {"CandidateTableOnAFullDisk",
     [](const SearchCatalogue&) {
       host::TableFaults::failAfter(search::kCandidateTable, host::TableFaults::Operation::Write);
     },
     {{"StartYear", 93}, {"EndYear", 95}},
     "Could Not Write\nTable: :PRIV:SrchTemp.DB!",
     "database or disk is full"},
    {"PrivateFolderReadOnly",
     [](const SearchCatalogue& c) { host::TableFaults::setReadOnlyFolder(c.privDir(), true); },
     {{"DocumentTitle", "SILICONE"}},
     "Could Not Write\nTable: :PRIV:SrchHits.DB!",
     "is read-only",
     false},
};

class SearchFailureCases : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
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
  SearchCatalogue catalogue;
  ASSERT_TRUE(catalogue.isValid());
  removeTable(catalogue.workDir(), QStringLiteral("TAVONAME.DB"));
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
