// Record locks on the server end with the connection that holds them: a user on
// another machine holding the AUTONUM lock and a record lock is named when a lock
// is refused, and once their process is killed the next user gets both at once,
// with nothing to clean up.

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <set>

#include "host/store/server/changelog.h"
#include "host/store/server/recordlocks.h"
#include "host/store/server/schematables.h"
#include "servertestsupport.h"

namespace host::server::testing {
namespace {

// Takes the lock, trying again while another session is ending: the server frees a
// session's locks as its process exits, a moment after the socket closes. The wait
// is bounded only so that a lock left behind fails the test.
bool acquireOnceFreed(RecordLocks& locks, quint32 table, qint64 record, Status* why) {
  QElapsedTimer clock;
  clock.start();
  while (!locks.acquire(table, record, why)) {
    if (clock.elapsed() > 10000) return false;
    QThread::msleep(5);
  }
  return true;
}

class ServerLockTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SchemaTables tables(first_, catalogue_, catalogue_, true, teamRole());
    TableStructure counter;
    counter.fields = {{QStringLiteral("SequenceNo"), FieldType::LongInteger, 0}};
    TableStructure documents;
    documents.fields = {{QStringLiteral("DocID"), FieldType::LongInteger, 0},
                        {QStringLiteral("Title"), FieldType::Alpha, 40}};
    Status why;
    ASSERT_TRUE(tables.create(QStringLiteral("AUTONUM.DB"), counter, &why)) << why.message().toStdString();
    ASSERT_TRUE(tables.create(QStringLiteral("DOCS.DB"), documents, &why)) << why.message().toStdString();
    ASSERT_TRUE(tables.find(QStringLiteral("AUTONUM.DB"), &autonum_, &why));
    ASSERT_TRUE(tables.find(QStringLiteral("DOCS.DB"), &docs_, &why));
    ASSERT_TRUE(tables.insert(autonum_, {1001}, &counterRecord_, &why)) << why.message().toStdString();
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(tables.insert(docs_, {id, QStringLiteral("Doc")}, nullptr, &why));
  }

  // Starts the holder process as `user` on `machine`, holding the counter's record
  // and document record 2; waits until it says it holds them.
  void startHolder(QProcess* holder, const QString& user, const QString& machine) {
    holder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder->start(QStringLiteral(LOCK_HOLDER),
                  {user, machine, QString::number(autonum_.oid), QString::number(counterRecord_),
                   QString::number(docs_.oid), QStringLiteral("2")});
    ASSERT_TRUE(holder->waitForStarted(10000));
    ASSERT_TRUE(holder->waitForReadyRead(20000)) << "the holder did not take its locks";
    ASSERT_EQ(holder->readLine().trimmed(), QByteArray("held"));
  }

  QString relation(const ServerTable& table) {
    return first_.quoteIdentifier(table.schema) + QLatin1Char('.') + first_.quoteIdentifier(table.name);
  }

  ServerTable autonum_;
  ServerTable docs_;
  qint64 counterRecord_ = 0;
};

TEST_F(ServerLockTest, ALockHeldOnAnotherMachineNamesItsHolderAndEndsWithItsProcess) {
  QProcess holder;
  startHolder(&holder, QStringLiteral("maria"), QStringLiteral("machine-b"));
  if (HasFatalFailure()) return;
  RecordLocks locks(first_);
  Status why;
  EXPECT_FALSE(locks.acquire(autonum_.oid, counterRecord_, &why));
  EXPECT_EQ(why.code(), StatusCode::Locked);
  EXPECT_EQ(why.message(), QStringLiteral("Record is locked by maria on machine-b"));
  EXPECT_FALSE(locks.acquire(docs_.oid, 2, &why));
  EXPECT_EQ(why.message(), QStringLiteral("Record is locked by maria on machine-b"));
  // Other records and the same record number of another table are free.
  EXPECT_TRUE(locks.acquire(docs_.oid, 1, &why)) << why.message().toStdString();
  EXPECT_TRUE(locks.acquire(docs_.oid, counterRecord_ == 2 ? 3 : counterRecord_, &why)) << why.message().toStdString();
  ASSERT_TRUE(locks.releaseAll(&why));

  holder.kill();  // SIGKILL: the holder frees nothing itself
  ASSERT_TRUE(holder.waitForFinished(10000));
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(acquireOnceFreed(locks, autonum_.oid, counterRecord_, &why))
      << "the AUTONUM lock outlived its killed holder: " << why.message().toStdString();
  EXPECT_TRUE(acquireOnceFreed(locks, docs_.oid, 2, &why))
      << "the record lock outlived its killed holder: " << why.message().toStdString();
  std::printf("locks free %lld ms after the holder was killed\n", static_cast<long long>(clock.elapsed()));
}

// Log lines of this process while a test runs (the store says ignored locks there).
QStringList* loggedLines = nullptr;
void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (loggedLines) loggedLines->append(message);
}

// A role that may only read holds the server locks of the counter and of a record,
// as anyone may: the writers go on, the log names the reader, and a writer's own
// lock still keeps the other writer out.
TEST_F(ServerLockTest, ALockOfARoleThatMayOnlyReadStopsNoWriterAndIsLogged) {
  if (readerTarget().isEmpty()) GTEST_SKIP() << "QUENNET_TEST_SERVER_READER names no reader role";
  Connection reader = connectReader();
  ASSERT_TRUE(reader.isOpen());
  ASSERT_TRUE(reader.exec(QStringLiteral("SELECT pg_advisory_lock(%1, %2), pg_advisory_lock(%3, 2)")
                              .arg(static_cast<qint32>(autonum_.oid))
                              .arg(counterRecord_)
                              .arg(static_cast<qint32>(docs_.oid))))
      << reader.lastError().message().toStdString();
  QStringList logged;
  loggedLines = &logged;
  const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
  RecordLocks writer(first_, catalogue_);
  Status why;
  EXPECT_TRUE(writer.acquire(autonum_.oid, counterRecord_, &why)) << why.message().toStdString();
  EXPECT_TRUE(writer.acquire(docs_.oid, 2, &why)) << why.message().toStdString();
  qInstallMessageHandler(previous);
  loggedLines = nullptr;
  ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
  EXPECT_TRUE(logged[0].contains(QStringLiteral("quennet_ro")) && logged[0].contains(QStringLiteral("ignored")))
      << logged[0].toStdString();
  QString holder;
  EXPECT_FALSE(writer.holder(docs_.oid, 2, &holder, &why)) << "named as holder: " << holder.toStdString();
  // Freeing what the reader holds frees nothing of the reader's.
  ASSERT_TRUE(writer.release(docs_.oid, 2, &why));
  ASSERT_TRUE(writer.releaseAll(&why));
  const Result still = first_.query(
      QStringLiteral("SELECT count(*) FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND pid = $1::integer"),
      {reader.query(QStringLiteral("SELECT pg_catalog.pg_backend_pid()")).integer(0, 0)});
  EXPECT_EQ(still.integer(0, 0), 2);

  // Between writers a lock counts as ever.
  Connection second = connectSecond({QStringLiteral("ann"), QStringLiteral("front-desk")});
  RecordLocks theirs(second);
  ASSERT_TRUE(theirs.acquire(docs_.oid, 3, &why)) << why.message().toStdString();
  EXPECT_FALSE(writer.acquire(docs_.oid, 3, &why));
  EXPECT_EQ(why.message(), QStringLiteral("Record is locked by ann on front-desk"));
}

TEST_F(ServerLockTest, AConnectionHoldsALockOnceAndItsReleaseFreesItForOthers) {
  Connection second = connectSecond({QStringLiteral("ann"), QStringLiteral("front-desk")});
  RecordLocks mine(first_);
  RecordLocks theirs(second);
  Status why;
  ASSERT_TRUE(mine.acquire(docs_.oid, 1, &why)) << why.message().toStdString();
  ASSERT_TRUE(mine.acquire(docs_.oid, 1, &why)) << "taken again by its holder";
  EXPECT_FALSE(theirs.acquire(docs_.oid, 1, &why));
  EXPECT_EQ(
      why.message(),
      QStringLiteral("Record is locked by %1 on %2").arg(ClientIdentity::self().user, ClientIdentity::self().machine));
  QString holder;
  ASSERT_TRUE(theirs.holder(docs_.oid, 1, &holder, &why));
  EXPECT_TRUE(holder.endsWith(QStringLiteral(" on ") + ClientIdentity::self().machine)) << holder.toStdString();
  // One release frees a lock taken twice: the server counts none twice.
  ASSERT_TRUE(mine.release(docs_.oid, 1, &why));
  EXPECT_TRUE(theirs.acquire(docs_.oid, 1, &why)) << why.message().toStdString();
  EXPECT_FALSE(mine.acquire(docs_.oid, 1, &why));
  EXPECT_EQ(why.message(), QStringLiteral("Record is locked by ann on front-desk"));
  EXPECT_FALSE(mine.acquire(docs_.oid, 0, &why));
  EXPECT_EQ(why.code(), StatusCode::InvalidValue);
  // Closing the connection is enough to free its locks.
  second.close();
  EXPECT_TRUE(acquireOnceFreed(mine, docs_.oid, 1, &why)) << why.message().toStdString();
}

// Four users on four machines press New Item at once, again and again: every
// number is handed out once, every document gets its own, and each refusal on the
// way names one of the other users.
TEST_F(ServerLockTest, FourMachinesRacingNewItemNeverShareANumber) {
  constexpr int kClients = 4;
  constexpr int kEach = 50;
  QList<QProcess*> clients;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kClients; ++i) {
    auto* client = new QProcess;
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(QStringLiteral(COUNTER_CLIENT), {QStringLiteral("user%1").arg(i), QStringLiteral("machine-%1").arg(i),
                                                   catalogue_, QString::number(kEach)});
    clients << client;
  }
  // Meanwhile a reader follows the documents table through its change log, as a
  // position map would: entries must arrive in commit order, leaving no gap.
  ServerChangeLog log(first_, catalogue_);
  std::set<qint64> followed;
  Status why;
  const Result before = first_.query(QStringLiteral("SELECT quennet_row FROM %1").arg(relation(docs_)));
  for (int row = 0; row < before.rowCount(); ++row) followed.insert(before.integer(row, 0));
  qint64 point = 0;
  ASSERT_TRUE(log.newest(docs_.oid, &point, &why)) << why.message().toStdString();
  const auto follow = [&] {
    std::vector<ServerChangeLog::Change> changes;
    ASSERT_TRUE(log.since(docs_.oid, point, &changes, &point, &why)) << why.message().toStdString();
    for (const auto& change : changes) {
      if (change.op == ServerChangeLog::Added) followed.insert(change.key);
      if (change.op == ServerChangeLog::Removed) followed.erase(change.key);
    }
  };
  for (bool running = true; running && clock.elapsed() < 60000;) {
    running = false;
    for (QProcess* client : clients) {
      client->waitForFinished(1);
      running = running || client->state() != QProcess::NotRunning;
    }
    follow();
  }

  QList<qint64> numbers;
  QStringList refusals;
  for (int i = 0; i < kClients; ++i) {
    QProcess* client = clients[i];
    EXPECT_EQ(client->state(), QProcess::NotRunning) << "client " << i << " did not finish";
    EXPECT_EQ(client->exitCode(), 0) << "client " << i;
    for (const QByteArray& line : client->readAllStandardOutput().split('\n')) {
      if (line.startsWith("took ")) numbers << line.mid(5).toLongLong();
      if (line.startsWith("refused: ")) {
        const QString reason = QString::fromUtf8(line.mid(9));
        refusals << reason;
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Record is locked by user")) &&
                    !reason.startsWith(QStringLiteral("Record is locked by user%1 on").arg(i)))
            << "client " << i << ": " << reason.toStdString();
      }
    }
    delete client;
  }
  const qint64 elapsed = clock.elapsed();
  std::sort(numbers.begin(), numbers.end());
  QList<qint64> expected;
  for (int n = 0; n < kClients * kEach; ++n) expected << 1001 + n;
  EXPECT_EQ(numbers, expected) << "every number handed out once";
  const Result documents = first_.query(
      QStringLiteral(
          "SELECT count(*), count(DISTINCT \"DocID\"), min(\"DocID\") FROM %1.\"DOCS.DB\" WHERE \"Title\" IS NULL")
          .arg(first_.quoteIdentifier(catalogue_)));
  ASSERT_TRUE(documents.isOk()) << documents.status().message().toStdString();
  EXPECT_EQ(documents.integer(0, 0), kClients * kEach);
  EXPECT_EQ(documents.integer(0, 1), kClients * kEach);
  const Result counter = first_.query(
      QStringLiteral("SELECT \"SequenceNo\" FROM %1.\"AUTONUM.DB\"").arg(first_.quoteIdentifier(catalogue_)));
  EXPECT_EQ(counter.integer(0, 0), 1001 + kClients * kEach);
  const Result after = first_.query(QStringLiteral("SELECT quennet_row FROM %1").arg(relation(docs_)));
  std::set<qint64> rows;
  for (int row = 0; row < after.rowCount(); ++row) rows.insert(after.integer(row, 0));
  EXPECT_EQ(followed, rows) << "the log left out or repeated a document";
  std::printf("%d numbers from %d processes in %lld ms (%lld refusals)\n", kClients * kEach, kClients,
              static_cast<long long>(elapsed), static_cast<long long>(refusals.size()));
}

}  // namespace
}  // namespace host::server::testing
