// The search log on real tables: what a run records, newest first, the digest anyone
// can check, a log made on first use, and a log that cannot be written said with its
// reason; FINDER's criteria as the log keeps them.

#include <gtest/gtest.h>

#include <QDateTime>

#include "host/searches/criteriatext.h"
#include "host/searches/searchdigest.h"
#include "host/searches/searchlog.h"
#include "host/store/lockholder.h"
#include "host/tables/table.h"
#include "tests/host/tables/tablestestsupport.h"

namespace host::testing {
namespace {

class SearchLogTest : public TablesTest {};

TEST_F(SearchLogTest, RecordsWhoWhereWhatAndHowManyNewestFirst) {
  SearchLog log;
  QList<SearchLogEntry> entries;
  ASSERT_TRUE(log.entries(0, &entries)) << log.lastError().message().toStdString();
  EXPECT_TRUE(entries.isEmpty());  // no log yet: none, and no table made by reading
  EXPECT_FALSE(Table(kSearchLogTable).exists());

  ASSERT_TRUE(log.record(SearchKind::Criteria, QStringLiteral("DocumentTitle=\"MOTION\""), {12, 57}, 2))
      << log.lastError().message().toStdString();
  ASSERT_TRUE(log.record(SearchKind::Anywhere, QStringLiteral("silicone w/5 implant"), {}, 0));
  ASSERT_TRUE(log.record(SearchKind::Criteria, QStringLiteral("Manuf1=\"BM\""), {3, 1, 2, 2}, 4));

  ASSERT_TRUE(log.entries(0, &entries)) << log.lastError().message().toStdString();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].sequence, 3);
  EXPECT_EQ(entries[1].sequence, 2);
  EXPECT_EQ(entries[2].sequence, 1);
  EXPECT_EQ(entries[0].text, "Manuf1=\"BM\"");
  EXPECT_EQ(entries[0].found, 4);  // the count as the run showed it
  // SHA-256 of "1\n2\n3\n": `sort -nu | sha256sum` of the IDs gives the same.
  EXPECT_EQ(entries[0].digest, "14c5e74c4b96ccef41cd94db73a9ec3348038ac094feca4fd897cecffa07cdae");
  EXPECT_EQ(entries[1].kind, SearchKind::Anywhere);
  EXPECT_EQ(entries[1].text, "silicone w/5 implant");
  EXPECT_EQ(entries[1].digest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(entries[2].kind, SearchKind::Criteria);
  EXPECT_EQ(entries[2].digest, searchDigest({57, 12}));
  for (const SearchLogEntry& entry : entries) {
    EXPECT_EQ(entry.user, LockHolder::self().user);
    EXPECT_EQ(entry.machine, LockHolder::self().host);
    const QDateTime time = QDateTime::fromString(entry.time, Qt::ISODate);
    ASSERT_TRUE(time.isValid()) << entry.time.toStdString();
    EXPECT_EQ(time.timeSpec(), Qt::UTC);
    EXPECT_LE(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 60);
  }

  ASSERT_TRUE(log.entries(2, &entries));
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[1].sequence, 2);
}

TEST_F(SearchLogTest, ALogThatCannotBeWrittenSaysWhyAndTheRecordIsNotTakenForDone) {
  // A table under the log's name that is not a log (made by something else, or
  // damaged to another structure).
  makeTable(kSearchLogTable, peopleStructure(KeyKind::Unique));
  SearchLog log;
  EXPECT_FALSE(log.record(SearchKind::Criteria, QStringLiteral("Summary=\"X\""), {1}, 1));
  EXPECT_EQ(SearchLog::failureText(log.lastError()),
            "The search log could not be written: SRCHLOG.DB is not a table of searches: it has no field SeqNo");
  EXPECT_TRUE(readAll(kSearchLogTable).isEmpty());  // no half-written record left behind
  // Read, it is a failure with its reason, not an empty log.
  QList<SearchLogEntry> entries;
  EXPECT_FALSE(log.entries(0, &entries));
  EXPECT_EQ(log.lastError().message(), "SRCHLOG.DB is not a table of searches: it has no field SeqNo");
}

TEST(SearchDigestTest, IsOfTheDistinctIdsInAscendingOrder) {
  EXPECT_EQ(searchDigest({3, 1, 2, 2}), searchDigest({1, 2, 3}));
  EXPECT_NE(searchDigest({1, 2, 3}), searchDigest({1, 2}));
  EXPECT_NE(searchDigest({12}), searchDigest({1, 2}));
}

TEST(CriteriaTextTest, ReadsBackExactlyWhatItWasMadeFrom) {
  const QList<CriteriaPairs> cases = {
      {},
      {{"DocumentTitle", "MOTION"}},
      {{"Manuf1", "BM"}, {"CourtName", "COURT"}, {"DocumentTitle", "MOTION \"IN LIMINE\""}},
      {{"Summary", "  A=\"B\" C  "}, {"SeeAlso", ""}, {"StartYear", "1990"}},
      {{"DocName1", "O'BRIEN; SMITH \"\""}},
  };
  for (const CriteriaPairs& criteria : cases) {
    CriteriaPairs read;
    QString error;
    const QString text = criteriaText(criteria);
    ASSERT_TRUE(readCriteriaText(text, &read, &error)) << text.toStdString() << ": " << error.toStdString();
    EXPECT_EQ(read, criteria) << text.toStdString();
  }
  EXPECT_EQ(criteriaText({{"Manuf1", "BM"}, {"DocumentTitle", "SAY \"NO\""}}),
            "Manuf1=\"BM\" DocumentTitle=\"SAY \"\"NO\"\"\"");
}

TEST(CriteriaTextTest, ALineItDidNotMakeIsRefusedWithWhere) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"DocumentTitle=\"MOTION", "Unbalanced quote at column 22"},
      {"MOTION", "A field name and =\" expected at column 1"},
      {"Manuf1=\"BM\"x", "A blank expected at column 12"},
      {"Manuf1=\"BM\" =\"X\"", "A field name and =\" expected at column 13"},
  };
  for (const auto& c : cases) {
    CriteriaPairs read;
    QString error;
    EXPECT_FALSE(readCriteriaText(QString::fromUtf8(c.text), &read, &error)) << c.text;
    EXPECT_EQ(error.toStdString(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace host::testing
