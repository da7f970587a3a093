// The set-wise whole-table operations where the search's differential test does not
// reach: a large work table emptied by replacing its file under an open cursor,
// failures that must leave the target as it was, a work table refilled by a new
// file, a large fill of an empty work table (indexed after its rows on the server),
// and a copy deferred until something opens its target.

#include <algorithm>

#include "host/store/server/connection.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tests/host/tables/tablestestsupport.h"

namespace host::testing {
namespace {

TableStructure idStructure() {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0}};
  structure.keyKind = KeyKind::Index;
  structure.keyFieldCount = 1;
  return structure;
}

class TableSetsTest : public TablesTest {};

TEST_F(TableSetsTest, EmptyingALargeWorkTableUnderAnOpenCursorLeavesItEmptyAndWritable) {
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure());
  makeTable(QStringLiteral("SOURCE.DB"), idStructure(), {{qint64(7)}, {qint64(3)}, {QVariant()}, {qint64(7)}});
  {
    // Large enough (past a megabyte) to be emptied by a new file.
    tCursor fill;
    ASSERT_TRUE(fill.open(QStringLiteral(":PRIV:HITS.DB")) && fill.edit());
    for (qint64 id = 0; id < 150000; ++id) {
      fill.insertRecord();
      fill.setFieldValue(1, id);
    }
    ASSERT_TRUE(fill.close());
  }
  tCursor open;
  ASSERT_TRUE(open.open(QStringLiteral(":PRIV:HITS.DB")));
  ASSERT_EQ(open.nRecords(), 150000);

  Table hits(QStringLiteral(":PRIV:HITS.DB"));
  ASSERT_TRUE(hits.emptyWhole()) << hits.lastError().message().toStdString();
  EXPECT_EQ(open.nRecords(), 0);
  EXPECT_TRUE(Table(QStringLiteral(":PRIV:HITS.DB")).isEmpty());

  // Filled again from a shared table, in its record order, blanks and repeats kept
  // (the key is not unique).
  qint64 appended = 0;
  Table source(QStringLiteral("SOURCE.DB"));
  ASSERT_TRUE(source.appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"), &appended));
  EXPECT_EQ(appended, 4);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")),
            (QList<QVariantList>{{qint64(7)}, {qint64(3)}, {QVariant()}, {qint64(7)}}));
  ASSERT_TRUE(open.edit() && open.insertRecord() && open.setFieldValue(1, qint64(9)) && open.updateRecord());
  EXPECT_EQ(open.nRecords(), 5);
}

TEST_F(TableSetsTest, FailuresNameTheReasonAndLeaveTheTargetAsItWas) {
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure(), {{qint64(1)}});
  makeTable(QStringLiteral("SOURCE.DB"), idStructure(), {{qint64(2)}});
  Table missing(QStringLiteral("NOSUCH.DB"));
  EXPECT_FALSE(missing.appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID")));
  EXPECT_EQ(missing.lastError().code(), StatusCode::NotFound);
  EXPECT_FALSE(missing.emptyWhole());
  EXPECT_EQ(missing.lastError().code(), StatusCode::NotFound);

  Table source(QStringLiteral("SOURCE.DB"));
  EXPECT_FALSE(source.appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("NOFIELD")));
  EXPECT_EQ(source.lastError().code(), StatusCode::NotFound);
  EXPECT_FALSE(source.appendMatchingKeys(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"),
                                         QStringLiteral("NOSUCH.DB"), QStringLiteral("ID"), {QStringLiteral("X")},
                                         Table::TextMatch::Equal));
  EXPECT_EQ(source.lastError().code(), StatusCode::NotFound);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), (QList<QVariantList>{{qint64(1)}}));
}

TEST_F(TableSetsTest, ReplacingByAFieldLeavesOnlyTheNewRecordsUnderAnOpenCursor) {
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure(), {{qint64(1)}, {qint64(2)}});
  makeTable(QStringLiteral("SOURCE.DB"), idStructure(), {{qint64(7)}, {qint64(3)}, {qint64(7)}});
  tCursor open;
  ASSERT_TRUE(open.open(QStringLiteral(":PRIV:HITS.DB")));
  ASSERT_EQ(open.nRecords(), 2);
  qint64 appended = 0;
  Table source(QStringLiteral("SOURCE.DB"));
  ASSERT_TRUE(source.replaceByField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"), &appended))
      << source.lastError().message().toStdString();
  EXPECT_EQ(appended, 3);
  EXPECT_EQ(open.nRecords(), 3);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), (QList<QVariantList>{{qint64(7)}, {qint64(3)}, {qint64(7)}}));
  // A field that is not there leaves the old records.
  EXPECT_FALSE(source.replaceByField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("NOFIELD")));
  EXPECT_EQ(source.lastError().code(), StatusCode::NotFound);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")).size(), 3);
}

// The indexes and checks of a private table on the server, read on a connection of
// their own ("" on the folder store). A check put back NOT VALID holds for what is
// written afterwards, which is what it is for here.
std::string serverIndexes(const QString& table) {
  if (!onServerStore()) return {};
  server::Connection db;
  Status status;
  EXPECT_TRUE(db.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), &status)) << status.message().toStdString();
  const QVariantList names{qEnvironmentVariable("QUENNET_TEST_SERVER_SCHEMA") + QStringLiteral("_priv"), table};
  const server::Result found = db.query(
      QStringLiteral("SELECT (SELECT string_agg(indexdef, '; ' ORDER BY indexname) FROM pg_catalog.pg_indexes "
                     "WHERE schemaname = $1 AND tablename = $2) || ' / ' || "
                     "coalesce((SELECT string_agg(replace(pg_catalog.pg_get_constraintdef(c.oid), ' NOT VALID', ''), "
                     "'; ' ORDER BY c.conname) FROM pg_catalog.pg_constraint c "
                     "WHERE c.contype = 'c' AND c.conrelid = pg_catalog.to_regclass(pg_catalog.quote_ident($1) || '.' "
                     "|| pg_catalog.quote_ident($2))), '')"),
      names);
  EXPECT_TRUE(found.isOk()) << found.status().message().toStdString();
  return found.isOk() ? found.text(0, 0).toStdString() : std::string();
}

// A fill of an empty work table from a large source (past 256 kB: on the server its
// indexes are dropped and built after the rows) gives what a fill row by row gives:
// the records in the source's order, the table's indexes as they were, row numbers
// that go on after it, and a key order. A scan that holds the target open meanwhile
// (on a connection of its own, on the server) gets it filled the usual way, not a
// wait for itself.
TEST_F(TableSetsTest, ALargeFillOfAnEmptyWorkTableKeepsOrderIndexesAndNumbering) {
  TableStructure sourceStructure = idStructure();
  sourceStructure.fields << FieldDef{QStringLiteral("Padding"), FieldType::Alpha, 120};
  QList<QVariantList> rows;
  QList<QVariantList> ids;
  const QString padding(100, QLatin1Char('x'));
  for (qint64 i = 0; i < 4000; ++i) {
    const QVariant id = i % 997 == 5 ? QVariant() : QVariant(qint64((i * 7919) % 3001));  // repeats, blanks
    rows << QVariantList{id, padding};
    ids << QVariantList{id};
  }
  makeTable(QStringLiteral(":PRIV:SOURCE.DB"), sourceStructure, rows);
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure(), {{qint64(1)}});
  const std::string indexes = serverIndexes(QStringLiteral("HITS.DB"));
  Table source(QStringLiteral(":PRIV:SOURCE.DB"));
  qint64 appended = 0;
  ASSERT_TRUE(source.replaceByField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"), &appended))
      << source.lastError().message().toStdString();
  EXPECT_EQ(appended, rows.size());
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), ids);
  EXPECT_EQ(serverIndexes(QStringLiteral("HITS.DB")), indexes);

  // Appended to, the table numbers the new records after the fill's.
  ASSERT_TRUE(
      Table(QStringLiteral(":PRIV:SOURCE.DB")).appendField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID")));
  {
    tCursor writer;
    ASSERT_TRUE(writer.open(QStringLiteral(":PRIV:HITS.DB")) && writer.edit() && writer.insertRecord() &&
                writer.setFieldValue(1, qint64(-4)) && writer.updateRecord());
  }
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), ids + ids + QList<QVariantList>{{qint64(-4)}});
  tCursor byKey;
  ASSERT_TRUE(byKey.open(QStringLiteral(":PRIV:HITS.DB")));
  ASSERT_TRUE(byKey.locate(1, qint64(-4)));
  EXPECT_EQ(byKey.fieldValue(1).toLongLong(), -4);

  // Filled while a scan holds it open.
  tCursor scanned;
  ASSERT_TRUE(scanned.open(QStringLiteral(":PRIV:HITS.DB")));
  bool filled = false;
  scanned.scan([&] {
    filled = source.replaceByField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID"), &appended);
    return false;
  });
  ASSERT_TRUE(filled) << source.lastError().message().toStdString();
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), ids);
  EXPECT_EQ(serverIndexes(QStringLiteral("HITS.DB")), indexes);
}

// The date pass into an empty candidate table of the source's structure, with a
// unique key, from a large source: the records within the range in key order, the
// key still unique and the length checks still refusing a text past its size.
TEST_F(TableSetsTest, ALargeDatedFillKeepsKeyOrderUniquenessAndChecks) {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Year"), FieldType::Short, 0},
                      {QStringLiteral("Month"), FieldType::Short, 0},
                      {QStringLiteral("Day"), FieldType::Short, 0},
                      {QStringLiteral("Padding"), FieldType::Alpha, 120}};
  structure.keyKind = KeyKind::Unique;
  structure.keyFieldCount = 1;
  QList<QVariantList> rows;
  QList<QVariantList> within;
  const QString padding(100, QLatin1Char('y'));
  for (qint64 i = 0; i < 4000; ++i) {
    const qint64 id = (i * 7919) % 4001;  // each once, out of order
    const qint64 year = 1980 + i % 20;
    rows << QVariantList{id, year, qint64(1 + i % 12), qint64(1 + i % 28), padding};
    if (year >= 1985 && year <= 1994) within << rows.last();
  }
  std::sort(within.begin(), within.end(),
            [](const QVariantList& a, const QVariantList& b) { return a[0].toLongLong() < b[0].toLongLong(); });
  makeTable(QStringLiteral(":PRIV:DOCS.DB"), structure, rows);
  makeTable(QStringLiteral(":PRIV:CANDS.DB"), structure);
  const std::string before = serverIndexes(QStringLiteral("CANDS.DB"));
  qint64 copied = 0;
  Table docs(QStringLiteral(":PRIV:DOCS.DB"));
  ASSERT_TRUE(docs.appendDatedWithin(QStringLiteral(":PRIV:CANDS.DB"),
                                     {QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Day")},
                                     QDate(1985, 1, 1), QDate(1994, 12, 31), &copied))
      << docs.lastError().message().toStdString();
  EXPECT_EQ(copied, within.size());
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:CANDS.DB")), within);
  EXPECT_EQ(serverIndexes(QStringLiteral("CANDS.DB")), before);

  tCursor writer;
  ASSERT_TRUE(writer.open(QStringLiteral(":PRIV:CANDS.DB")) && writer.edit());
  ASSERT_TRUE(writer.insertRecord() && writer.setFieldValue(1, within.first()[0]));
  EXPECT_FALSE(writer.updateRecord()) << "a key the table holds";
  ASSERT_TRUE(writer.cancelRecord());
  if (onServerStore()) {
    ASSERT_TRUE(writer.insertRecord() && writer.setFieldValue(1, qint64(-1)));
    EXPECT_FALSE(writer.setFieldValue(5, QString(121, QLatin1Char('z'))) && writer.updateRecord())
        << "a text past its size";
  }
}

// The target of a deferred copy reads as the copy: through the set-wise operations
// without the copy being made, and through any other opening once it is made.
TEST_F(TableSetsTest, ADeferredCopyReadsAsTheCopyWhereverItIsRead) {
  const QList<QVariantList> records{{qint64(5)}, {qint64(2)}, {qint64(9)}};
  makeTable(QStringLiteral("SOURCE.DB"), idStructure(), records);
  makeTable(QStringLiteral(":PRIV:COPY.DB"), idStructure(), {{qint64(1)}});
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure());
  Table source(QStringLiteral("SOURCE.DB"));
  Table copy(QStringLiteral(":PRIV:COPY.DB"));

  ASSERT_TRUE(source.copyDeferred(QStringLiteral(":PRIV:COPY.DB"))) << source.lastError().message().toStdString();
  EXPECT_TRUE(copy.deferredSourceUnchanged());
  EXPECT_FALSE(copy.isEmpty());
  ASSERT_TRUE(copy.replaceByField(QStringLiteral(":PRIV:HITS.DB"), QStringLiteral("ID")));
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:HITS.DB")), records);
  EXPECT_TRUE(copy.deferredSourceUnchanged()) << "reading it in the source's place made the copy";
  // A cursor opens the target: the copy is made first.
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:COPY.DB")), records);
  EXPECT_FALSE(copy.deferredSourceUnchanged());

  // Written by another connection after the deferral: no longer the same state.
  ASSERT_TRUE(source.copyDeferred(QStringLiteral(":PRIV:COPY.DB")));
  {
    tCursor writer;
    ASSERT_TRUE(writer.open(QStringLiteral("SOURCE.DB")) && writer.edit() && writer.insertRecord() &&
                writer.setFieldValue(1, qint64(4)) && writer.updateRecord());
  }
  EXPECT_FALSE(copy.deferredSourceUnchanged());
  ASSERT_TRUE(copy.makeDeferredCopy()) << copy.lastError().message().toStdString();
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:COPY.DB")), records + QList<QVariantList>{{qint64(4)}});

  // Emptied before anything wanted the copy: it is never made.
  ASSERT_TRUE(source.copyDeferred(QStringLiteral(":PRIV:COPY.DB")));
  ASSERT_TRUE(copy.emptyWhole());
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(readAll(QStringLiteral(":PRIV:COPY.DB")).isEmpty());

  // Replaced whole by another copy before it was wanted: the later copy holds.
  makeTable(QStringLiteral("OTHER.DB"), idStructure(), {{qint64(8)}});
  ASSERT_TRUE(source.copyDeferred(QStringLiteral(":PRIV:COPY.DB")));
  ASSERT_TRUE(Table(QStringLiteral("OTHER.DB")).copy(QStringLiteral(":PRIV:COPY.DB")));
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:COPY.DB")), (QList<QVariantList>{{qint64(8)}}));
}

// Many hits against few entries are matched by one scan of each table; few hits by
// the join. Both append one key per match in the order (value, hit, entry): hits
// out of key order, a repeated hit, a blank key and entry, case ignored, a value
// given twice, a value no entry holds, entries of a document that is no hit.
TEST_F(TableSetsTest, MatchingKeysAppendOneKeyPerMatchInTheSameOrderByScanOrByJoin) {
  TableStructure detailStructure = idStructure();
  detailStructure.fields << FieldDef{QStringLiteral("Entry"), FieldType::Alpha, 20};
  const QList<QVariantList> entries{
      {qint64(1), QStringLiteral("bm")}, {qint64(3), QStringLiteral("DC")},  {qint64(2), QStringLiteral("BM")},
      {qint64(3), QStringLiteral("bm")}, {qint64(1), QStringLiteral("BM")},  {qint64(4), QStringLiteral("BM")},
      {qint64(2), QVariant()},           {QVariant(), QStringLiteral("BM")}, {qint64(5), QStringLiteral("Abm x")}};
  const QList<QVariantList> equal{{qint64(3)}, {qint64(1)}, {qint64(1)}, {qint64(3)}, {qint64(2)}, {qint64(3)},
                                  {qint64(3)}, {qint64(3)}, {qint64(1)}, {qint64(1)}, {qint64(3)}, {qint64(2)}};
  const QList<QVariantList> contains{{qint64(3)}, {qint64(1)}, {qint64(1)}, {qint64(3)}, {qint64(2)}, {qint64(5)}};
  QList<QVariantList> padded = entries;  // enough entries of no hit for the join to pay
  for (int i = 0; i < 60; ++i) padded << QVariantList{qint64(99), QStringLiteral("BM")};
  makeTable(QStringLiteral(":PRIV:HITS.DB"), idStructure(),
            {{qint64(3)}, {qint64(1)}, {qint64(3)}, {QVariant()}, {qint64(2)}, {qint64(5)}});
  makeTable(QStringLiteral("DETAIL.DB"), detailStructure, entries);
  makeTable(QStringLiteral("PADDED.DB"), detailStructure, padded);
  makeTable(QStringLiteral(":PRIV:PASS.DB"), idStructure());
  for (const QString& detail : {QStringLiteral("DETAIL.DB"), QStringLiteral("PADDED.DB")}) {
    Table hits(QStringLiteral(":PRIV:HITS.DB"));
    const struct {
      QStringList values;
      Table::TextMatch match;
      QList<QVariantList> expected;
    } cases[] = {{{QStringLiteral("zz"), QStringLiteral("BM"), QStringLiteral("dc"), QStringLiteral("bm")},
                  Table::TextMatch::Equal,
                  equal},
                 {{QStringLiteral("M")}, Table::TextMatch::Contains, contains}};
    for (const auto& each : cases) {
      ASSERT_TRUE(Table(QStringLiteral(":PRIV:PASS.DB")).emptyWhole());
      qint64 appended = 0;
      ASSERT_TRUE(hits.appendMatchingKeys(QStringLiteral(":PRIV:PASS.DB"), QStringLiteral("ID"), detail,
                                          QStringLiteral("Entry"), each.values, each.match, &appended))
          << hits.lastError().message().toStdString();
      EXPECT_EQ(appended, each.expected.size());
      EXPECT_EQ(readAll(QStringLiteral(":PRIV:PASS.DB")), each.expected) << detail.toStdString();
    }
  }
}

}  // namespace
}  // namespace host::testing
