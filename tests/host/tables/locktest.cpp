// Record locks across cursors and processes. The second process is this test binary
// run again on the helper test below, which takes a lock the way it is told and
// then waits for orders on its standard input.

#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "host/session.h"
#include "host/store/lockholder.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "statementwatch.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

// The helper: QUENNET_TEST_HELPER is "lock" (lockRecord on record 1 of COUNTER.DB),
// "edit" (start changing record 1 in edit mode), "empty" (empty COUNTER.DB, which
// drops every lock with its records) or "watch" (only keep COUNTER.DB open);
// QUENNET_TEST_WORKDIR is the working directory. Prints "ready" once it holds
// the lock, then obeys lines: "post" writes and frees, "show" tells what record 1
// holds ("2 records, Name=counter": the count, the second field and its value),
// "lock" locks record 1 in edit mode, "quit" ends.
TEST(LockHelper, HoldLockForTheParentTest) {
  const QString role = qEnvironmentVariable("QUENNET_TEST_HELPER");
  if (role.isEmpty()) GTEST_SKIP() << "runs only as the second process of the lock tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  Session::current().setPrivDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR") + QStringLiteral("/priv"));
  ASSERT_TRUE(useParentsStore());
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")));
  ASSERT_TRUE(cursor.edit());
  bool held = true;
  if (role == QLatin1String("lock")) held = cursor.lockRecord();
  if (role == QLatin1String("edit")) held = cursor.setFieldValue(2, QStringLiteral("by helper"));
  if (role == QLatin1String("empty")) held = cursor.empty();
  std::cout << (held ? "ready" : "failed") << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "post") {
      const bool ok = role == QLatin1String("lock") ? cursor.unlockRecord() : cursor.updateRecord();
      std::cout << (ok ? "posted" : "refused") << std::endl;
    } else if (line == "show") {
      const qint64 records = cursor.nRecords();
      const bool first = cursor.home();
      const TableStructure structure = cursor.structure();
      std::cout << (first && structure.fields.size() > 1
                        ? QStringLiteral("%1 records, %2=%3")
                              .arg(records)
                              .arg(structure.fields[1].name, cursor.fieldValue(2).toString())
                              .toStdString()
                        : "cannot read: " + cursor.errorText().toStdString())
                << std::endl;
    } else if (line == "lock") {
      const bool ok = cursor.home() && cursor.edit() && cursor.lockRecord();
      std::cout << (ok ? "locked" : "refused: " + cursor.errorText().toStdString()) << std::endl;
    } else if (line == "quit") {
      break;
    }
  }
}

class LockTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    // These tests are about refusals: a lock held on purpose is waited for briefly.
    qputenv("QUENNET_LOCK_WAIT_MS", "200");
    makeTable(QStringLiteral("COUNTER.DB"), peopleStructure(KeyKind::None), {{57, "counter", 0}, {2, "other", 0}});
  }

  void TearDown() override {
    if (helper_.state() != QProcess::NotRunning) {
      helper_.kill();
      helper_.waitForFinished();
    }
    qunsetenv("QUENNET_LOCK_WAIT_MS");
    TablesTest::TearDown();
  }

  // Starts the helper in role and waits until it holds its lock.
  void startHelper(const QString& role) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENNET_TEST_HELPER"), role);
    environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), Session::current().workDir());
    helper_.setProcessEnvironment(environment);
    helper_.start(testBinary(), {QStringLiteral("--gtest_filter=LockHelper.*")});
    ASSERT_TRUE(helper_.waitForStarted());
    ASSERT_EQ(readHelperLine(), QStringLiteral("ready"));
  }

  QString readHelperLine() {
    while (!helper_.canReadLine()) {
      if (!helper_.waitForReadyRead(10000)) return QStringLiteral("(no answer)");
    }
    // gtest prints its own lines too; the helper's answers are single words.
    const QString line = QString::fromUtf8(helper_.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1String("Note:")) || line.startsWith("Running")) {
      return readHelperLine();
    }
    return line;
  }

  QString tell(const char* order) {
    helper_.write(order);
    helper_.write("\n");
    helper_.waitForBytesWritten();
    return readHelperLine();
  }

  QProcess helper_;
};

const QString kLockedBySelf() { return LockHolder::self().lockedMessage(); }

TEST_F(LockTest, ASecondCursorIsRefusedUntilTheFirstUnlocksWhichWrites) {
  tCursor first;
  tCursor second;
  for (tCursor* cursor : {&first, &second}) {
    ASSERT_TRUE(cursor->open(QStringLiteral("COUNTER.DB")));
  }
  EXPECT_FALSE(first.lockRecord());  // needs edit mode
  EXPECT_EQ(first.lastError().code(), StatusCode::WrongMode);
  ASSERT_TRUE(first.edit());
  ASSERT_TRUE(second.edit());
  ASSERT_TRUE(first.lockRecord());
  EXPECT_FALSE(second.lockRecord());
  EXPECT_EQ(second.lastError().code(), StatusCode::Locked);
  EXPECT_EQ(second.errorText(), kLockedBySelf());
  EXPECT_TRUE(second.nextRecord() && second.lockRecord());  // another record is free

  ASSERT_TRUE(first.setFieldValue(1, 58));
  ASSERT_TRUE(first.unlockRecord());
  EXPECT_FALSE(first.hasPendingRecord());
  ASSERT_TRUE(second.home());
  ASSERT_TRUE(second.lockRecord());
  EXPECT_EQ(second.fieldValue(1).toLongLong(), 58);  // the holder reads what was written
}

TEST_F(LockTest, ALockHeldByAnotherProcessIsRefusedAfterTheWaitAndNamesItsHolder) {
  startHelper(QStringLiteral("lock"));
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")));
  ASSERT_TRUE(cursor.edit());
  EXPECT_FALSE(cursor.lockRecord());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::Locked);
  // Same user and host, other process; and since when it holds the lock.
  EXPECT_TRUE(cursor.errorText().startsWith(kLockedBySelf() + QStringLiteral(" since ")))
      << cursor.errorText().toStdString();
  EXPECT_TRUE(cursor.errorText().contains(QSysInfo::machineHostName()));

  ASSERT_EQ(tell("post"), QStringLiteral("posted"));
  EXPECT_TRUE(cursor.lockRecord()) << cursor.errorText().toStdString();
  tell("quit");
  helper_.waitForFinished();
}

// A copy of another structure onto a table that another process has open: its
// cursor reads the new fields and records, and a lock it takes on the new contents
// still excludes this process (on the server the table keeps its identity, which
// keys its locks, change notices and change log; in a folder the copy is a new file
// renamed in, which the other process's cursor finds and opens).
TEST_F(LockTest, ACopyOfAnotherStructureReachesACursorElsewhereAndLocksStillExclude) {
  startHelper(QStringLiteral("watch"));
  ASSERT_EQ(tell("show"), QStringLiteral("2 records, Name=counter"));
  TableStructure other;
  other.fields = {{QStringLiteral("Code"), FieldType::Alpha, 4},
                  {QStringLiteral("Note"), FieldType::Alpha, 30},
                  {QStringLiteral("Pages"), FieldType::LongInteger, 0},
                  {QStringLiteral("Box"), FieldType::Alpha, 6}};
  other.keyKind = KeyKind::Unique;
  other.keyFieldCount = 1;
  makeTable(QStringLiteral("OTHER.DB"), other,
            {{"b", "second", 2, "B2"}, {"a", "first", 1, "B1"}, {"c", "third", 3, QVariant()}});
  tCursor mine;
  ASSERT_TRUE(mine.open(QStringLiteral("COUNTER.DB")));
  ASSERT_TRUE(Table(QStringLiteral("OTHER.DB")).copy(QStringLiteral("COUNTER.DB")));

  // The change reaches the other process by a notice, a moment after the commit.
  const QString expected = QStringLiteral("3 records, Note=first");
  QString shown;
  for (int attempt = 0; attempt < 100 && shown != expected; ++attempt) {
    if (attempt > 0) QThread::msleep(20);
    shown = tell("show");
  }
  EXPECT_EQ(shown, expected);
  ASSERT_TRUE(mine.home());  // this process's open cursor too
  EXPECT_EQ(mine.structure().fields.size(), 4);
  EXPECT_EQ(mine.fieldValue(1).toString(), QStringLiteral("a"));

  ASSERT_EQ(tell("lock"), QStringLiteral("locked"));
  ASSERT_TRUE(mine.edit());
  EXPECT_FALSE(mine.lockRecord());
  EXPECT_EQ(mine.lastError().code(), StatusCode::Locked);
  EXPECT_TRUE(mine.errorText().startsWith(kLockedBySelf())) << mine.errorText().toStdString();
  EXPECT_TRUE(mine.nextRecord() && mine.lockRecord()) << mine.errorText().toStdString();
  tell("quit");
  helper_.waitForFinished();
}

TEST_F(LockTest, ALockOfAProcessThatDiedIsTakenOver) {
  startHelper(QStringLiteral("lock"));
  helper_.kill();  // no chance to free anything
  ASSERT_TRUE(helper_.waitForFinished());
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")));
  ASSERT_TRUE(cursor.edit());
  EXPECT_TRUE(cursor.lockRecord()) << cursor.errorText().toStdString();
}

// Another user empties the table while this cursor holds a record's lock: the change
// of that record finds no row to write and the delete no record to delete, and each
// says so, never passes for done.
TEST_F(LockTest, AWriteToARecordAnotherUserEmptiedAwayUnderTheLockIsRefused) {
  for (const bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "delete" : "change");
    tCursor cursor;
    ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")) && cursor.edit());
    if (cursor.nRecords() == 0) {
      ASSERT_TRUE(cursor.insertRecord() && cursor.setFieldValue(1, 57) && cursor.updateRecord());
    }
    ASSERT_TRUE(cursor.home() && cursor.lockRecord()) << cursor.errorText().toStdString();
    startHelper(QStringLiteral("empty"));
    tell("quit");
    ASSERT_TRUE(helper_.waitForFinished());
    if (deleting) {
      EXPECT_FALSE(cursor.deleteRecord());
    } else {
      ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("mine")));
      EXPECT_FALSE(cursor.updateRecord());
    }
    EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound) << cursor.errorText().toStdString();
    cursor.cancelRecord();
    EXPECT_EQ(cursor.nRecords(), 0) << "nothing is written back";
  }
}

// Another user empties the table at the last moment: after this cursor read the
// record again under its lock, before its DELETE reaches the row. On the folder store
// the other user's process runs as the statement starts; on the server the other
// user's delete is made but not committed when the record is read, and committed
// while the DELETE waits for the row. The delete finds no row, and says so.
TEST_F(LockTest, ADeleteWhoseRecordAnotherUserTookAtTheLastMomentSaysSo) {
  QProcess emptying;
  std::optional<testing_support::StatementWatch> watch;
  if (!onServerStore()) {
    watch.emplace(testing_support::StatementWatch::Moment::Starts, [this](sqlite3_stmt* statement) {
      if (helper_.state() != QProcess::NotRunning ||
          !QByteArray(sqlite3_sql(statement)).startsWith("DELETE FROM records WHERE rowid"))
        return;
      startHelper(QStringLiteral("empty"));
      tell("quit");
      helper_.waitForFinished();
    });
  }
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")) && cursor.edit());
  ASSERT_TRUE(cursor.home() && cursor.lockRecord()) << cursor.errorText().toStdString();
  if (onServerStore()) {
    const QString table = serverTableName(QStringLiteral("COUNTER.DB"));
    ASSERT_FALSE(table.isEmpty());
    emptying.start(
        QStringLiteral("psql"),
        {qEnvironmentVariable("QUENNET_TEST_SERVER"), QStringLiteral("-qAt"), QStringLiteral("-v"),
         QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), QStringLiteral("BEGIN"), QStringLiteral("-c"),
         QStringLiteral("DELETE FROM %1").arg(table), QStringLiteral("-c"), QStringLiteral("SELECT 'deleted'"),
         QStringLiteral("-c"), QStringLiteral("SELECT pg_sleep(1.5)"), QStringLiteral("-c"), QStringLiteral("COMMIT")});
    ASSERT_TRUE(emptying.waitForReadyRead(30000)) << emptying.readAllStandardError().toStdString();
    ASSERT_EQ(QString::fromUtf8(emptying.readLine()).trimmed(), QStringLiteral("deleted"));
  }
  EXPECT_FALSE(cursor.deleteRecord());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound) << cursor.errorText().toStdString();
  EXPECT_EQ(cursor.errorText(), QStringLiteral("The record was deleted by another user"));
  if (onServerStore())
    EXPECT_TRUE(emptying.waitForFinished(30000) && emptying.exitCode() == 0);
  else
    EXPECT_EQ(helper_.exitCode(), 0) << "the other user's process emptied the table";
  EXPECT_EQ(cursor.nRecords(), 0);
}

TEST_F(LockTest, EditModeLocksTheRecordBeingChangedAndKeepsTheOtherUsersText) {
  startHelper(QStringLiteral("edit"));
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")));
  ASSERT_TRUE(cursor.edit());
  EXPECT_FALSE(cursor.setFieldValue(2, QStringLiteral("by test")));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::Locked);
  EXPECT_TRUE(cursor.errorText().startsWith(kLockedBySelf())) << cursor.errorText().toStdString();
  EXPECT_FALSE(cursor.hasPendingRecord());
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("counter"));
  EXPECT_FALSE(cursor.deleteRecord());
  // Another record is not locked.
  ASSERT_TRUE(cursor.nextRecord());
  EXPECT_TRUE(cursor.setFieldValue(2, QStringLiteral("free")));
  ASSERT_TRUE(cursor.updateRecord());

  // Once the helper has posted, its change is what this cursor starts from.
  ASSERT_EQ(tell("post"), QStringLiteral("posted"));
  ASSERT_TRUE(cursor.home());
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("by helper"));
  EXPECT_TRUE(cursor.setFieldValue(3, 9));
  ASSERT_TRUE(cursor.updateRecord());
  tell("quit");
  helper_.waitForFinished();
}

TEST_F(LockTest, PrivateWorkTablesTakeNoEditModeLock) {
  makeTable(QStringLiteral(":PRIV:WORK.DB"), peopleStructure(KeyKind::None), {{1, "a", 1}});
  tCursor first;
  tCursor second;
  for (tCursor* cursor : {&first, &second}) {
    ASSERT_TRUE(cursor->open(QStringLiteral(":PRIV:WORK.DB")));
    ASSERT_TRUE(cursor->edit());
  }
  ASSERT_TRUE(first.setFieldValue(2, QStringLiteral("b")));
  EXPECT_TRUE(second.setFieldValue(2, QStringLiteral("c")));
  // On a shared table the second would be refused.
  tCursor shared1;
  tCursor shared2;
  for (tCursor* cursor : {&shared1, &shared2}) {
    ASSERT_TRUE(cursor->open(QStringLiteral("COUNTER.DB")));
    ASSERT_TRUE(cursor->edit());
  }
  ASSERT_TRUE(shared1.setFieldValue(2, QStringLiteral("b")));
  EXPECT_FALSE(shared2.setFieldValue(2, QStringLiteral("c")));
  ASSERT_TRUE(shared1.cancelRecord());  // frees the lock
  EXPECT_TRUE(shared2.setFieldValue(2, QStringLiteral("c")));
}

}  // namespace
}  // namespace host::testing
