// Writes to a shared table file while another process writes it by turns, as users
// saving at once do: a write waits its turn, however briefly the file is free each
// time, and never fails with "database is locked" while the others keep writing.
// The second process is this test binary run again on the helper below.

#include <sqlite3.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <iostream>

#include "host/session.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

constexpr int kHammerMs = 4000;

// The helper: holds COUNTER.DB's write lock for 30 ms at a time, freeing it for a
// fifth of a millisecond between, for kHammerMs; prints "writing" once it has begun.
TEST(BusyHelper, WriteByTurnsForTheParentTest) {
  const QString file = qEnvironmentVariable("QUENNET_TEST_BUSY_FILE");
  if (file.isEmpty()) GTEST_SKIP() << "runs only as the second process of the busy wait test";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.toLocal8Bit().constData(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  QElapsedTimer clock;
  clock.start();
  bool told = false;
  while (clock.elapsed() < kHammerMs) {
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (!told) std::cout << "writing" << std::endl;
    told = true;
    usleep(30000);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    usleep(200);
  }
  sqlite3_close(db);
}

class BusyWaitTest : public TablesTest {};

TEST_F(BusyWaitTest, AWriteWaitsItsTurnWhileAnotherProcessWritesByTurns) {
  makeTable(QStringLiteral("COUNTER.DB"), peopleStructure(KeyKind::None), {{1, "counter", 0}});
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")) && cursor.edit());
  QProcess helper;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUENNET_TEST_BUSY_FILE"),
                     Session::current().resolveTable(QStringLiteral("COUNTER.DB")));
  helper.setProcessEnvironment(environment);
  helper.start(testBinary(), {QStringLiteral("--gtest_filter=BusyHelper.*")});
  ASSERT_TRUE(helper.waitForStarted());
  QString line;
  while (!line.startsWith(QStringLiteral("writing")) && helper.waitForReadyRead(30000)) {
    while (helper.canReadLine()) {
      line = QString::fromUtf8(helper.readLine());
      if (line.startsWith(QStringLiteral("writing"))) break;
    }
  }
  ASSERT_TRUE(line.startsWith(QStringLiteral("writing")));

  QElapsedTimer clock;
  clock.start();
  int written = 0;
  for (int count = 1; count <= 5 && clock.elapsed() < kHammerMs; ++count) {
    ASSERT_TRUE(cursor.setFieldValue(3, count)) << cursor.errorText().toStdString();
    ASSERT_TRUE(cursor.updateRecord()) << "write " << count << ": " << cursor.errorText().toStdString();
    ++written;
  }
  EXPECT_GE(written, 1) << "the writes ran while the other process wrote";
  std::printf("%d writes in %lld ms\n", written, static_cast<long long>(clock.elapsed()));
  ASSERT_TRUE(helper.waitForFinished(30000));
  EXPECT_EQ(helper.exitCode(), 0) << helper.readAll().toStdString();
}

}  // namespace
}  // namespace host::testing
