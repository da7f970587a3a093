// The change log of shared tables on the server: what a position map needs to
// catch up, in order, from one point of the log; and a reader whose point was
// pruned away is told to rebuild rather than handed a gap.

#include "host/store/server/changelog.h"
#include "host/store/server/schematables.h"
#include "servertestsupport.h"

namespace host::server::testing {
namespace {

using Change = ServerChangeLog::Change;

// Writes rows with plain SQL and then checks what a reader of the change log gets back. Tests make
// tables through SchemaTables, change them over first_, and read entries with since, which starts
// after a given point and hands back the point to start from next time. That point comes from
// newest, from an earlier since, or is 0 for the whole log. Connections matter: a log opened on a
// second connection sees only what first_ has committed, and first_ commits each statement unless
// the test opens a transaction.
class ServerChangeLogTest : public ServerTest {
 protected:
  ServerTable make(const QString& name, KeyKind keyKind) {
    TableStructure structure;
    structure.fields = {{QStringLiteral("DocID"), FieldType::LongInteger, 0},
                        {QStringLiteral("Title"), FieldType::Alpha, 40}};
    structure.keyKind = keyKind;
    // A keyed table has DocID alone as its key, so its log entries carry DocID values. With no key
    // they carry quennet_row instead.
    structure.keyFieldCount = keyKind == KeyKind::None ? 0 : 1;
    SchemaTables tables(first_, catalogue_, catalogue_, true, teamRole());
    Status why;
    ServerTable table;
    // These checks are EXPECT because ASSERT returns without a value and so cannot be used in a
    // function that returns a table. After a failed create the lookup still runs, and the caller
    // gets whatever table holds by then.
    EXPECT_TRUE(tables.create(name, structure, &why)) << why.message().toStdString();
    EXPECT_TRUE(tables.find(name, &table, &why)) << why.message().toStdString();
    return table;
  }
  bool run(const QString& sql) {
    const bool done = first_.exec(sql);
    EXPECT_TRUE(done) << first_.lastError().message().toStdString();
    return done;
  }
  // Quoting is needed because names such as KEYED.DB hold a dot and capitals, which PostgreSQL
  // would otherwise read as schema and table and fold to lower case.
  QString relation(const ServerTable& table) {
    return first_.quoteIdentifier(table.schema) + QLatin1Char('.') + first_.quoteIdentifier(table.name);
  }
};

TEST_F(ServerChangeLogTest, AReaderCatchesUpOnEveryChangeInOrder) {
  const ServerTable keyed = make(QStringLiteral("KEYED.DB"), KeyKind::Unique);
  const ServerTable plain = make(QStringLiteral("PLAIN.DB"), KeyKind::None);
  Connection second = connectSecond();
  ServerChangeLog log(second, catalogue_);
  Status why;
  // Starting from -1 shows that newest really writes 0 for a table with no changes.
  qint64 start = -1;
  ASSERT_TRUE(log.newest(keyed.oid, &start, &why)) << why.message().toStdString();
  EXPECT_EQ(start, 0);

  const QString t = relation(keyed);
  run(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (1), (2), (3)").arg(t));
  run(QStringLiteral("DELETE FROM %1 WHERE \"DocID\" = 2").arg(t));
  // A changed key is logged as two entries, the old key removed and then the new one added, so a
  // reader needs no separate kind of entry for it.
  run(QStringLiteral("UPDATE %1 SET \"DocID\" = 30 WHERE \"DocID\" = 3").arg(t));
  // This touches both remaining rows, 1 and 30, but neither key, so it must add nothing to the
  // log.
  run(QStringLiteral("UPDATE %1 SET \"Title\" = 'no key change'").arg(t));
  run(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (7)").arg(relation(plain)));
  std::vector<Change> changes;
  qint64 last = 0;
  ASSERT_TRUE(log.since(keyed.oid, start, &changes, &last, &why)) << why.message().toStdString();
  // Three additions, one removal and the two halves of the key change make six entries, in the
  // order the statements ran.
  const std::vector<Change> expected{{1, ServerChangeLog::Added},   {2, ServerChangeLog::Added},
                                     {3, ServerChangeLog::Added},   {2, ServerChangeLog::Removed},
                                     {3, ServerChangeLog::Removed}, {30, ServerChangeLog::Added}};
  EXPECT_EQ(changes, expected) << "the keyed table logs its key, and only its own changes";
  qint64 newest = 0;
  ASSERT_TRUE(log.newest(keyed.oid, &newest, &why));
  EXPECT_EQ(last, newest);
  // changes still holds six entries here, so an empty result also shows that since replaces the
  // vector's contents instead of appending to them.
  ASSERT_TRUE(log.since(keyed.oid, last, &changes, &last, &why));
  EXPECT_TRUE(changes.empty());

  // A table without a key logs its row numbers; emptying it is one entry.
  ASSERT_TRUE(log.since(plain.oid, 0, &changes, &last, &why));
  ASSERT_EQ(changes.size(), 1u);
  // The row number is read back from the table, so the test does not depend on which number the
  // server gave.
  const Result row = first_.query(QStringLiteral("SELECT quennet_row FROM %1").arg(relation(plain)));
  EXPECT_EQ(changes[0], (Change{row.integer(0, 0), ServerChangeLog::Added}));
  run(QStringLiteral("TRUNCATE %1").arg(relation(plain)));
  // last now stands just after the insert into the plain table, so the TRUNCATE is the one entry
  // left to read.
  ASSERT_TRUE(log.since(plain.oid, last, &changes, &last, &why));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].op, ServerChangeLog::Emptied);
  // A change rolled back leaves nothing in the log.
  run(QStringLiteral("BEGIN"));
  run(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (8)").arg(relation(plain)));
  run(QStringLiteral("ROLLBACK"));
  ASSERT_TRUE(log.since(plain.oid, last, &changes, &last, &why));
  EXPECT_TRUE(changes.empty());
}

TEST_F(ServerChangeLogTest, AReaderWhosePointWasPrunedIsToldToRebuild) {
  const ServerTable table = make(QStringLiteral("MANY.DB"), KeyKind::Unique);
  ServerChangeLog log(first_, catalogue_);
  Status why;
  run(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (1)").arg(relation(table)));
  qint64 early = 0;
  ASSERT_TRUE(log.newest(table.oid, &early, &why));
  // With key 1 already logged, keys 2 to rows bring the table to kKeep + 600 entries. The early
  // point is followed by kKeep + 599 of them, too many for the log to have kept them all.
  const qint64 rows = ServerChangeLog::kKeep + 600;
  run(QStringLiteral("INSERT INTO %1(\"DocID\") SELECT g FROM pg_catalog.generate_series(2, %2) g")
          .arg(relation(table))
          .arg(rows));
  std::vector<Change> changes;
  qint64 last = 0;
  EXPECT_FALSE(log.since(table.oid, early, &changes, &last, &why));
  EXPECT_EQ(why.code(), StatusCode::Conflict) << why.message().toStdString();
  // A point within what is kept still catches up, on every key after it.
  qint64 newest = 0;
  ASSERT_TRUE(log.newest(table.oid, &newest, &why));
  // Skipping the 100 newest entries lands on the 101st, so exactly 100 entries follow its seq.
  const Result recent = first_.query(
      QStringLiteral("SELECT seq FROM %1.quennet_changes WHERE table_oid = $1::bigint::oid ORDER BY seq DESC "
                     "OFFSET 100 LIMIT 1")
          .arg(first_.quoteIdentifier(catalogue_)),
      {QVariant::fromValue<qint64>(table.oid)});
  ASSERT_EQ(recent.rowCount(), 1);
  ASSERT_TRUE(log.since(table.oid, recent.integer(0, 0), &changes, &last, &why)) << why.message().toStdString();
  ASSERT_EQ(changes.size(), 100u);
  EXPECT_EQ(changes.back(), (Change{rows, ServerChangeLog::Added}));
  EXPECT_EQ(last, newest);
  const Result kept =
      first_.query(QStringLiteral("SELECT count(*) FROM %1.quennet_changes WHERE table_oid = $1::bigint::oid")
                       .arg(first_.quoteIdentifier(catalogue_)),
                   {QVariant::fromValue<qint64>(table.oid)});
  // Up to 256 entries beyond kKeep are tolerated, so pruning need not follow every insert. Of the
  // kKeep + 600 logged, at least 344 must be gone.
  EXPECT_LE(kept.integer(0, 0), ServerChangeLog::kKeep + 256);
}

// Log entries of one table are numbered in commit order: a second writer of the
// table waits until the first commits (here it gives up after a moment), while a
// writer of another table goes on.
TEST_F(ServerChangeLogTest, WritersOfOneTableLogInCommitOrder) {
  const ServerTable first = make(QStringLiteral("FIRST.DB"), KeyKind::Unique);
  const ServerTable other = make(QStringLiteral("OTHER.DB"), KeyKind::Unique);
  Connection second = connectSecond();
  // Both connections are driven from this one thread, so without a timeout the blocked insert
  // would wait forever for a COMMIT further down.
  ASSERT_TRUE(second.exec(QStringLiteral("SET lock_timeout = '200ms'")));
  run(QStringLiteral("BEGIN"));
  run(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (1)").arg(relation(first)));
  // DocID 2 does not clash with the uncommitted 1, so the unique key cannot be what makes this
  // insert wait.
  const Result waited = second.query(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (2)").arg(relation(first)));
  EXPECT_EQ(waited.status().code(), StatusCode::Locked) << waited.status().message().toStdString();
  const Result elsewhere = second.query(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (2)").arg(relation(other)));
  EXPECT_TRUE(elsewhere.isOk()) << elsewhere.status().message().toStdString();
  run(QStringLiteral("COMMIT"));
  const Result after = second.query(QStringLiteral("INSERT INTO %1(\"DocID\") VALUES (2)").arg(relation(first)));
  EXPECT_TRUE(after.isOk()) << after.status().message().toStdString();
  ServerChangeLog log(second, catalogue_);
  std::vector<Change> changes;
  qint64 last = 0;
  Status why;
  ASSERT_TRUE(log.since(first.oid, 0, &changes, &last, &why));
  // Two entries and no more: the insert that timed out left nothing behind.
  EXPECT_EQ(changes, (std::vector<Change>{{1, ServerChangeLog::Added}, {2, ServerChangeLog::Added}}));
}

}  // namespace
}  // namespace host::server::testing
