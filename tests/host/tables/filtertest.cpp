// setGenFilter: QBE criteria on one or more fields, the long ID lists that a search
// hands the record form, and how positions, counts and writes behave under a filter.

#include <QRandomGenerator>
#include <algorithm>

#include "host/criteria/criterion.h"
#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

// Collects field 1, the ID, in the order scan visits the records, so comparing the result with a
// list checks order and duplicates as well as membership. The callback returns true each time to
// keep the scan going.
QList<qint64> visibleIds(tCursor& cursor) {
  QList<qint64> ids;
  cursor.scan([&] {
    ids << cursor.fieldValue(1).toLongLong();
    return true;
  });
  return ids;
}

class FilterTest : public TablesTest {
 protected:
  // Five records in ascending ID order, which the position checks below count on. "Silicone"
  // appears in two spellings for the case-insensitive patterns, and each name contains an e, so
  // the pattern "..e.." starts out matching the whole table.
  void SetUp() override {
    TablesTest::SetUp();
    makeTable(QStringLiteral("DOCS.DB"), peopleStructure(KeyKind::Unique),
              {{12, "Silicone implant", 1},
               {57, "Rupture", 2},
               {103, "capsular contracture", 3},
               {200, "SILICONE gel", 4},
               {300, "Saline", 5}});
  }
};

TEST_F(FilterTest, OnlyMatchingRecordsAreVisibleAndAnEmptyFilterLiftsIt) {
  struct Case {
    const char* name;
    GenFilter filter;
    QList<qint64> ids;
  };
  // In the two-field case "..c.." matches 12, 103 and 200, while Count "3 OR 1" matches 12 and
  // 103, so 200 drops out.
  const QList<Case> cases = {
      {"ids joined by OR", {{QStringLiteral("ID"), QStringLiteral("12 OR 57 OR 103")}}, {12, 57, 103}},
      {"one id", {{QStringLiteral("id"), QStringLiteral("57")}}, {57}},
      {"same id twice", {{QStringLiteral("ID"), QStringLiteral("57 OR 57")}}, {57}},
      {"pattern ignoring case", {{QStringLiteral("NAME"), QStringLiteral("silicone..")}}, {12, 200}},
      {"two fields must both hold",
       {{QStringLiteral("Name"), QStringLiteral("..c..")}, {QStringLiteral("Count"), QStringLiteral("3 OR 1")}},
       {12, 103}},
      {"nothing matches", {{QStringLiteral("ID"), QStringLiteral("999")}}, {}},
      {"empty filter", {}, {12, 57, 103, 200, 300}},
  };
  // One cursor runs through all cases, so each filter has to replace the one before it. The empty
  // filter comes right after the one that matches nothing and must bring all five records back.
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DOCS.DB")));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(cursor.setGenFilter(test.filter)) << cursor.errorText().toStdString();
    EXPECT_EQ(visibleIds(cursor), test.ids);
    EXPECT_EQ(cursor.nRecords(), test.ids.size());
    EXPECT_EQ(cursor.isEmpty(), test.ids.isEmpty());
    EXPECT_EQ(cursor.genFilter(), test.filter);
  }
}

TEST_F(FilterTest, PositionsCountsAndLocateFollowTheFilter) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DOCS.DB")));
  // Starts on 300, which passes the filter as well. Finding the cursor on 57 afterwards shows that
  // setting a filter moves to the first visible record instead of keeping the current one.
  ASSERT_TRUE(cursor.end());
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("ID"), QStringLiteral("57 OR 200 OR 300")}}));
  EXPECT_EQ(cursor.recNo(), 1);  // stands on the first visible record
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 57);
  // Record numbers count visible records only: 57, 200 and 300 are 1, 2 and 3, so 4 is out of
  // range although the table holds five records.
  ASSERT_TRUE(cursor.moveToRecord(3));
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 300);
  EXPECT_FALSE(cursor.moveToRecord(4));
  EXPECT_FALSE(cursor.locate(1, 12));  // there, but filtered out
  ASSERT_TRUE(cursor.locate(1, 200));
  EXPECT_EQ(cursor.recNo(), 2);
  // From 200 the step back skips 103, which the filter hides, and lands on 57.
  ASSERT_TRUE(cursor.priorRecord());
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 57);
}

// A list of IDs on a cursor that already knows the whole table's record numbers is
// mapped from what it knows; the result must be what a cursor without that
// knowledge reads, also after writes of its own and of another cursor.
TEST_F(FilterTest, AnIdListMapsLikeAFreshCursorAfterWritesHereAndElsewhere) {
  // The multiples of 3 from 3 to 300 cover 12, 57 and 300, and also 9 and 6, which are inserted
  // later. 103 is added by hand and 12 is listed three times in all, yet must count once. 200 is
  // not in the list, so four of the five records match.
  QStringList ids;
  for (int id = 1; id <= 100; ++id) ids << QString::number(id * 3);  // 57 and 300 among them
  ids << QStringLiteral("12") << QStringLiteral("103") << QStringLiteral("12");
  const GenFilter filter{{QStringLiteral("ID"), ids.join(QStringLiteral(" OR "))}};
  // Opens a new cursor on each call, so nothing is carried over from earlier reads. EXPECT is used
  // because ASSERT returns without a value, which a lambda that returns a pair cannot do.
  auto fresh = [&] {
    tCursor other;
    EXPECT_TRUE(other.open(QStringLiteral("DOCS.DB")));
    EXPECT_TRUE(other.setGenFilter(filter));
    return std::pair{other.nRecords(), visibleIds(other)};
  };

  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DOCS.DB")));
  // Counting before a filter is set gives the cursor its knowledge of the whole table, from which
  // the list is then mapped.
  ASSERT_EQ(cursor.nRecords(), 5);
  ASSERT_TRUE(cursor.setGenFilter(filter));
  EXPECT_EQ(cursor.recNo(), 1);
  EXPECT_EQ(cursor.nRecords(), 4);
  EXPECT_EQ(visibleIds(cursor), (QList<qint64>{12, 57, 103, 300}));
  ASSERT_TRUE(cursor.moveToRecord(3));
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 103);

  // This cursor's own insert under the filter, then the filter lifted and set again:
  // the record is counted each time.
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 9));
  // No updateRecord comes before this, so endEdit itself has to post the pending record. 9 is in
  // the list, and the filtered count goes from 4 to 5.
  ASSERT_TRUE(cursor.endEdit());
  EXPECT_EQ(cursor.nRecords(), 5);
  ASSERT_TRUE(cursor.setGenFilter({}));
  EXPECT_EQ(cursor.nRecords(), 6);
  EXPECT_EQ(visibleIds(cursor), (QList<qint64>{9, 12, 57, 103, 200, 300}));
  ASSERT_TRUE(cursor.setGenFilter(filter));
  EXPECT_EQ(visibleIds(cursor), (QList<qint64>{9, 12, 57, 103, 300}));

  // Another cursor deletes 57 and adds 6: the count and positions follow.
  {
    // The writer is closed at the end of this block, before the first cursor is asked again.
    tCursor writer;
    ASSERT_TRUE(writer.open(QStringLiteral("DOCS.DB")));
    ASSERT_TRUE(writer.edit());
    ASSERT_TRUE(writer.locate(1, 57));
    ASSERT_TRUE(writer.deleteRecord());
    ASSERT_TRUE(writer.insertRecord());
    ASSERT_TRUE(writer.setFieldValue(1, 6));
    ASSERT_TRUE(writer.updateRecord());
  }
  // One match left and one came, so the count stays 5 and cannot show the change by itself. The
  // comparison with a fresh cursor checks the IDs too, which are now 6, 9, 12, 103 and 300.
  EXPECT_EQ(cursor.nRecords(), 5);
  EXPECT_EQ(std::pair(cursor.nRecords(), visibleIds(cursor)), fresh());
  ASSERT_TRUE(cursor.setGenFilter({}));
  EXPECT_EQ(cursor.nRecords(), 6);
}

TEST_F(FilterTest, ARecordThatLeavesTheFilterOnPostIsNoLongerVisible) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DOCS.DB")));
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("Name"), QStringLiteral("..e..")}}));
  ASSERT_EQ(visibleIds(cursor), (QList<qint64>{12, 57, 103, 200, 300}));
  ASSERT_TRUE(cursor.moveToRecord(2));
  // Record 2 is 57, "Rupture". "torn" has no e, so posting it takes the record out of the filter
  // and 103 moves up from position 3 to 2.
  ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("torn")));
  ASSERT_TRUE(cursor.updateRecord());
  EXPECT_EQ(cursor.nRecords(), 4);
  EXPECT_EQ(cursor.recNo(), 2);
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 103);  // the next one takes its place

  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 1));
  // "xyz" has no e either: the record is stored but never becomes visible, so the count stays 4
  // and the cursor cannot stay on it.
  ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("xyz")));
  ASSERT_TRUE(cursor.updateRecord());
  EXPECT_EQ(cursor.nRecords(), 4);
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 103);  // back where it stood
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 2));
  ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("new one")));
  ASSERT_TRUE(cursor.updateRecord());
  // "new one" matches, so this time the cursor stays on the new record. ID 1 sorts before it but
  // is hidden, which makes ID 2 the first visible record.
  EXPECT_EQ(cursor.recNo(), 1);
  EXPECT_EQ(cursor.nRecords(), 5);
}

TEST_F(FilterTest, ABadFilterIsRefusedAndTheOldOneStays) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DOCS.DB")));
  const GenFilter good{{QStringLiteral("ID"), QStringLiteral("12 OR 57")}};
  ASSERT_TRUE(cursor.setGenFilter(good));
  struct Case {
    const char* name;
    GenFilter filter;
    StatusCode code;
  };
  // A hundred valid numbers and one text: a single bad alternative must refuse the whole list. The
  // numbers include 12 and 57, the records the old filter shows, so here the genFilter comparison
  // is what tells a kept filter from a partly applied one.
  QStringList manyWithOneBad;
  for (int i = 0; i < 100; ++i) manyWithOneBad << QString::number(i);
  manyWithOneBad << QStringLiteral("abc");
  const QList<Case> cases = {
      {"unknown field", {{QStringLiteral("Nope"), QStringLiteral("1")}}, StatusCode::NotFound},
      {"text on a number field", {{QStringLiteral("ID"), QStringLiteral("abc")}}, StatusCode::InvalidValue},
      {"a long list with a text",
       {{QStringLiteral("ID"), manyWithOneBad.join(QStringLiteral(" OR "))}},
       StatusCode::InvalidValue},
      {"unclosed quote", {{QStringLiteral("Name"), QStringLiteral("\"abc")}}, StatusCode::Syntax},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_FALSE(cursor.setGenFilter(test.filter));
    // The error is read straight after the refused call, before other calls are made on the
    // cursor.
    EXPECT_EQ(cursor.lastError().code(), test.code) << cursor.errorText().toStdString();
    EXPECT_EQ(cursor.genFilter(), good);
    EXPECT_EQ(visibleIds(cursor), (QList<qint64>{12, 57}));
  }
}

TEST_F(FilterTest, ALongListOfTextAlternativesMatchesIgnoringCase) {
  QStringList names;
  // Fifty names that match nothing make the list long; the two that do match differ from the
  // stored "Rupture" and "Saline" only in case.
  for (int i = 0; i < 50; ++i) names << QStringLiteral("nobody %1").arg(i);
  names << QStringLiteral("RUPTURE") << QStringLiteral("saline");
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DOCS.DB")));
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("Name"), names.join(QStringLiteral(" OR "))}}));
  EXPECT_EQ(visibleIds(cursor), (QList<qint64>{57, 300}));
}

// Values that a list bound as one parameter must carry as they are: quotes,
// backslashes, commas, braces, words a list reads specially.
TEST_F(FilterTest, ALongListOfTextAlternativesTakesEachValueAsItStands) {
  const QStringList tricky{QStringLiteral("a, b"),      QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
                           QStringLiteral("{brace}"),   QStringLiteral("NULL"),       QStringLiteral("comma,tight"),
                           QStringLiteral("\u00C9cole")};
  QList<QVariantList> rows;
  // The seven values get the IDs 1000 to 1006 in order, so a missing ID in the result points to
  // the value that failed.
  for (int i = 0; i < tricky.size(); ++i) rows << QVariantList{qint64(1000 + i), tricky[i], qint64(i)};
  // Decoys: if "a, b" were split at its comma, these two records would show up in the result.
  rows << QVariantList{qint64(2000), QStringLiteral("a"), QVariant()}
       << QVariantList{qint64(2001), QStringLiteral("b"), QVariant()};
  makeTable(QStringLiteral("TRICKY.DB"), peopleStructure(KeyKind::Unique), rows);
  QStringList alternatives;
  for (int i = 0; i < 80; ++i)
    alternatives << QStringLiteral("nobody %1").arg(i);  // more than a statement lists: one bound list
  // Lower case makes each match depend on ignoring case, including É against é, which SQLite's
  // built-in ASCII folding does not equate. Quoting has the criterion take commas, quotes and the
  // word null as plain text.
  for (const QString& value : tricky) alternatives << qbe::quoteLiteral(value.toLower());
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("TRICKY.DB")));
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("Name"), alternatives.join(QStringLiteral(" OR "))}}))
      << cursor.errorText().toStdString();
  EXPECT_EQ(visibleIds(cursor), (QList<qint64>{1000, 1001, 1002, 1003, 1004, 1005, 1006}));
}

// Runs without the FilterTest fixture, so it sets up its own temporary directory and points the
// session at it; the cursor later opens MAIN.DB by bare name.
TEST(FilterListTest, HundredThousandIdsSelectExactlyThoseRecordsEachOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Session::current().setWorkDir(dir.path());
  Session::current().setPrivDir(dir.filePath(QStringLiteral("priv")));
  const QString path = dir.filePath(QStringLiteral("MAIN.DB"));
  Status status;
  ASSERT_TRUE(TableFile::create(path, peopleStructure(KeyKind::Unique), &status));
  {
    // 250 000 records, filled in one statement: the fixture is not what is tested.
    Database db;
    // The connection lives only in this block and is closed before the cursor opens the table.
    ASSERT_TRUE(db.open(path, Database::Mode::ReadWrite, &status));
    ASSERT_TRUE(
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250000) "
                               "INSERT INTO records(ID, Name, Count) SELECT i, 'doc ' || i, i % 100 FROM n"),
                &status))
        << status.message().toStdString();
  }
  // Every third ID below 300 000, in random order, some listed twice, some missing
  // from the table.
  std::vector<qint64> wanted;
  for (qint64 id = 3; id <= 300000; id += 3) wanted.push_back(id);
  QStringList texts;
  for (qint64 id : wanted) texts << QString::number(id);
  // Repeats every seventh ID from the start of the list: 3, 24, 45 and so on up to 2082. With the
  // 100000 distinct IDs that makes 100100 entries.
  for (int i = 0; i < 100; ++i) texts << QString::number(wanted[static_cast<size_t>(i) * 7]);
  // With the list in random order, the ascending result expected below has to come from the
  // table's order, not from the list's.
  std::shuffle(texts.begin(), texts.end(), *QRandomGenerator::global());
  ASSERT_EQ(texts.size(), 100100);

  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("MAIN.DB")));
  ASSERT_TRUE(cursor.setGenFilter({{QStringLiteral("ID"), texts.join(QStringLiteral(" OR "))}}))
      << cursor.errorText().toStdString();
  // IDs above 250000 are not in the table, which leaves the 83333 multiples of 3 up to 249999.
  QList<qint64> expected;
  for (qint64 id : wanted) {
    if (id <= 250000) expected << id;
  }
  EXPECT_EQ(cursor.nRecords(), expected.size());
  EXPECT_EQ(visibleIds(cursor), expected);
  // Record numbers start at 1 and list indexes at 0, so record 50000 is expected[49999], ID
  // 150000.
  ASSERT_TRUE(cursor.moveToRecord(50000));
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), expected[49999]);
  // 249999 is 3 * 83333, the last match, so its record number equals the filtered count.
  ASSERT_TRUE(cursor.locate(1, 249999));
  EXPECT_EQ(cursor.recNo(), expected.size());
}

}  // namespace
}  // namespace host::testing
