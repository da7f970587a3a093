// Position maps that catch up from the change log: after inserts, deletes, key
// changes and emptying made by another process, by another cursor of this process,
// by a plain SQL connection and by the cursor itself, a map that caught up (and one
// copied from the process's cache) lists the same records in the same order as a
// fresh walk of the table. The second process is this test binary run again on the
// helper test below. The first test runs on the server store too, where a new cursor
// starts from the store's shared map of the table and catches up from the server's log.

#include <QProcess>

#include "host/session.h"
#include "host/store/folder/internal/changelog.h"
#include "host/store/folder/internal/database.h"
#include "host/store/server/connection.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

// Applies QUENNET_TEST_OPS to PEOPLE.DB through a cursor: "+N" adds ID N, "-N"
// deletes the record with ID N, "A>B" changes ID A to B, "empty" empties the table.
TEST(ChangeLogHelper, WriteForTheParentTest) {
  const QString ops = qEnvironmentVariable("QUENNET_TEST_OPS");
  if (ops.isEmpty()) GTEST_SKIP() << "runs only as the second process of the change log tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  ASSERT_TRUE(useParentsStore());
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  for (const QString& op : ops.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (op == QLatin1String("empty")) {
      ASSERT_TRUE(cursor.empty());
    } else if (op.startsWith(QLatin1Char('+'))) {
      ASSERT_TRUE(cursor.insertRecord());
      ASSERT_TRUE(cursor.setFieldValue(1, op.mid(1).toLongLong()));
      ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("helper")));
      ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
    } else if (op.startsWith(QLatin1Char('-'))) {
      ASSERT_TRUE(cursor.locate(1, op.mid(1).toLongLong()));
      ASSERT_TRUE(cursor.deleteRecord());
    } else {
      const QStringList ids = op.split(QLatin1Char('>'));
      ASSERT_TRUE(cursor.locate(1, ids[0].toLongLong()));
      ASSERT_TRUE(cursor.setFieldValue(1, ids[1].toLongLong()));
      ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
    }
  }
  ASSERT_TRUE(cursor.close());
}

// Run over a table keyed by ID (the map holds key values) and one without a key
// (the map holds rowids).
class ChangeLogTest : public TablesTest, public ::testing::WithParamInterface<KeyKind> {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    makeTable(QStringLiteral("PEOPLE.DB"), peopleStructure(GetParam()),
              {{200, "b", 0}, {12, "a", 0}, {57, "c", 0}, {300, "d", 0}, {103, "e", 0}});
  }

  void inOtherProcess(const QString& ops) {
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENNET_TEST_OPS"), ops);
    environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), Session::current().workDir());
    helper.setProcessEnvironment(environment);
    helper.start(testBinary(), {QStringLiteral("--gtest_filter=ChangeLogHelper.*")});
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAll().toStdString();
  }

  // The IDs in record order, by a walk of the table file itself (or of the server's
  // table, on a connection of its own).
  QList<qint64> rebuilt() {
    if (onServerStore()) return rebuiltOnServer();
    Database db;
    Status status;
    EXPECT_TRUE(db.open(workPath(QStringLiteral("PEOPLE.DB")), Database::Mode::ReadOnly, &status));
    Statement statement(db, GetParam() == KeyKind::Unique ? QStringLiteral("SELECT ID FROM records ORDER BY ID, rowid")
                                                          : QStringLiteral("SELECT ID FROM records ORDER BY rowid"));
    QList<qint64> ids;
    while (statement.step()) ids << statement.integer(0);
    return ids;
  }

  QList<qint64> rebuiltOnServer() {
    server::Connection db;
    Status status;
    EXPECT_TRUE(db.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), &status)) << status.message().toStdString();
    const QString table =
        db.quoteIdentifier(qEnvironmentVariable("QUENNET_TEST_SERVER_SCHEMA")) + QStringLiteral(".\"PEOPLE.DB\"");
    const server::Result rows = db.query(
        GetParam() == KeyKind::Unique ? QStringLiteral("SELECT \"ID\" FROM %1 ORDER BY \"ID\", quennet_row").arg(table)
                                      : QStringLiteral("SELECT \"ID\" FROM %1 ORDER BY quennet_row").arg(table));
    EXPECT_TRUE(rows.isOk()) << rows.status().message().toStdString();
    QList<qint64> ids;
    for (int row = 0; row < rows.rowCount(); ++row) ids << rows.integer(row, 0);
    return ids;
  }

  // The IDs in record order as the cursor's map numbers them.
  static QList<qint64> mapped(tCursor& cursor) {
    QList<qint64> ids;
    const qint64 count = cursor.nRecords();
    for (qint64 position = 1; position <= count; ++position) {
      EXPECT_TRUE(cursor.moveToRecord(position));
      ids << cursor.fieldValue(1).toLongLong();
    }
    return ids;
  }

  void expectLikeRebuild(tCursor& view, const char* after) {
    SCOPED_TRACE(after);
    const QList<qint64> expected = rebuilt();
    EXPECT_EQ(mapped(view), expected);
    tCursor fresh;  // copies the process's cached map and catches it up
    ASSERT_TRUE(fresh.open(QStringLiteral("PEOPLE.DB")));
    EXPECT_EQ(mapped(fresh), expected);
    if (!expected.isEmpty()) {
      ASSERT_TRUE(fresh.locate(1, expected.back()));
      EXPECT_EQ(fresh.recNo(), expected.size());
    }
    // A list of IDs as the filter: a keyed table intersects it with the cached map.
    const QList<qint64> listed{1, 2, 7, 57, 103, 150, 250, 400, 1003};
    QStringList criterion;
    for (qint64 id : listed) criterion << QString::number(id);
    ASSERT_TRUE(fresh.setGenFilter({{QStringLiteral("ID"), criterion.join(QStringLiteral(" OR "))}}));
    QList<qint64> expectedListed;
    for (qint64 id : expected) {
      if (listed.contains(id)) expectedListed << id;
    }
    EXPECT_EQ(mapped(fresh), expectedListed);
  }
};

TEST_P(ChangeLogTest, AMapThatCatchesUpEqualsARebuild) {
  tCursor view;
  ASSERT_TRUE(view.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_EQ(view.nRecords(), 5);

  inOtherProcess(QStringLiteral("+7 +150 -57 12>250 +57"));
  expectLikeRebuild(view, "another process added, deleted, re-added and changed a key");

  {
    tCursor writer;
    ASSERT_TRUE(writer.open(QStringLiteral("PEOPLE.DB")));
    ASSERT_TRUE(writer.edit());
    ASSERT_TRUE(writer.locate(1, 300));
    ASSERT_TRUE(writer.deleteRecord());
    ASSERT_TRUE(writer.insertRecord());
    ASSERT_TRUE(writer.setFieldValue(1, 1));
    ASSERT_TRUE(writer.endEdit());
  }
  expectLikeRebuild(view, "another cursor of this process deleted and added");

  // The view's own writes go into its map in place; the log then replays them.
  ASSERT_TRUE(view.edit());
  ASSERT_TRUE(view.insertRecord());
  ASSERT_TRUE(view.setFieldValue(1, 5));
  ASSERT_TRUE(view.updateRecord());
  ASSERT_TRUE(view.locate(1, 103));
  ASSERT_TRUE(view.deleteRecord());
  ASSERT_TRUE(view.endEdit());
  inOtherProcess(QStringLiteral("-5 +103 +400"));
  expectLikeRebuild(view, "own writes, then another process undid them");

  inOtherProcess(QStringLiteral("empty +9"));
  expectLikeRebuild(view, "another process emptied the table and added one");
}

TEST_P(ChangeLogTest, WritesOfAnyConnectionAreLoggedAndALogThatNoLongerReachesBackRebuilds) {
  tCursor view;
  ASSERT_TRUE(view.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_EQ(view.nRecords(), 5);
  Database db;
  Status status;
  ASSERT_TRUE(db.open(workPath(QStringLiteral("PEOPLE.DB")), Database::Mode::ReadWrite, &status));
  ASSERT_TRUE(
      db.exec(QStringLiteral("DELETE FROM records WHERE ID IN (12, 300); INSERT INTO records(ID) VALUES(2)"), &status));
  expectLikeRebuild(view, "a plain SQL connection deleted and added");
  // Many changes at once, on both sides of the existing keys, are merged in one pass.
  ASSERT_TRUE(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 2 FROM n WHERE i < 400) "
                                     "INSERT OR IGNORE INTO records(ID) SELECT i FROM n; DELETE FROM records WHERE ID "
                                     "IN (57, 100, 102, 9999); UPDATE records SET ID = 600 WHERE ID = 4;"),
                      &status));
  expectLikeRebuild(view, "a plain SQL connection made a couple of hundred changes");

  // More changes than the log keeps: the view's map is older than the log's start.
  ASSERT_TRUE(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO records(ID) SELECT i FROM n; DELETE FROM records WHERE ID = 1000;")
                          .arg(1000 + ChangeLog::kKeep + 10),
                      &status));
  Statement oldest(db, QStringLiteral("SELECT count(*) FROM quennet_changes"));
  ASSERT_TRUE(oldest.step());
  EXPECT_EQ(oldest.integer(0), ChangeLog::kKeep);
  expectLikeRebuild(view, "the log was trimmed past the view's map");
}

TEST_P(ChangeLogTest, ACopyOverTheTableIsNeverTakenForItsOwnLog) {
  tCursor view;
  ASSERT_TRUE(view.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_EQ(view.nRecords(), 5);
  // Copies of the table diverge and one comes back over it: the sequence numbers
  // of the two logs overlap, their contents do not.
  ASSERT_TRUE(Table(QStringLiteral("PEOPLE.DB")).copy(QStringLiteral("SAVED.DB")));
  inOtherProcess(QStringLiteral("+1 +2"));
  expectLikeRebuild(view, "the original grew");
  {
    tCursor saved;
    ASSERT_TRUE(saved.open(QStringLiteral("SAVED.DB")));
    ASSERT_TRUE(saved.edit());
    ASSERT_TRUE(saved.locate(1, 57));
    ASSERT_TRUE(saved.deleteRecord());
    ASSERT_TRUE(saved.insertRecord());
    ASSERT_TRUE(saved.setFieldValue(1, 77));
    ASSERT_TRUE(saved.endEdit());
  }
  ASSERT_TRUE(Table(QStringLiteral("SAVED.DB")).copy(QStringLiteral("PEOPLE.DB")));
  expectLikeRebuild(view, "the diverged copy replaced the table");
  // A copy into the private folder keeps no log: emptying it logs nothing.
  ASSERT_TRUE(Table(QStringLiteral("PEOPLE.DB")).copy(QStringLiteral(":PRIV:WORK.DB")));
  Database work;
  Status status;
  ASSERT_TRUE(work.open(privPath(QStringLiteral("WORK.DB")), Database::Mode::ReadWrite, &status));
  EXPECT_TRUE(ChangeLog::id(work).isEmpty());
  EXPECT_FALSE(Statement(work, QStringLiteral("SELECT 1 FROM quennet_changes")).isValid());
}

INSTANTIATE_TEST_SUITE_P(Keys, ChangeLogTest, ::testing::Values(KeyKind::Unique, KeyKind::None),
                         [](const ::testing::TestParamInfo<KeyKind>& info) {
                           return info.param == KeyKind::Unique ? std::string("KeyedById") : std::string("NoKey");
                         });

}  // namespace
}  // namespace host::testing
