// A server restart under a running session (server_session_holder, a process of
// its own). Each test starts a cluster of its own (scripts/test-server), never the
// one the other tests share, makes a catalogue there with `quennet init` and stops or
// restarts that cluster under the session: after a restart the pending change posts,
// the open search runs and the record lock holds against another user's process; a
// server that stays away fails every step with the reason, in bounded time, and the
// form still has its way out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "host/store/server/connection.h"
#include "host/store/server/privateschemahold.h"

namespace {

using host::server::Connection;

const QString kSchema = QStringLiteral("restart_catalogue");
const QString kPrivate = QStringLiteral("restart_private");

QString serverProgram(const QString& name) {
  QString found;
  for (const QString& version :
       QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (QFileInfo::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name)))
      found = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
  return found;
}

class ServerRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (serverProgram(QStringLiteral("pg_ctl")).isEmpty()) GTEST_SKIP() << "no PostgreSQL server installed";
    // In a folder of the script's making: as root it is handed to the server's user.
    QProcess start;
    start.start(QStringLiteral("bash"), {QStringLiteral(SOURCE_DIR "/scripts/test-server"), QStringLiteral("start")});
    ASSERT_TRUE(start.waitForFinished(120000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    started_ = true;
    for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      // export NAME='VALUE'
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      if (!line.startsWith(QLatin1String("export ")) || equals < 0) continue;
      environment_.insert(line.mid(7, equals - 7), line.mid(equals + 2).chopped(1));
    }
    cluster_ = environment_.value(QStringLiteral("QUENNET_TEST_SERVER_DIR"));
    ASSERT_FALSE(cluster_.isEmpty());
    environment_.insert(QStringLiteral("QUENNET_SCHEMA"), kSchema);
    QProcess init;
    init.setProcessEnvironment(environment_);
    init.setWorkingDirectory(QDir::tempPath());
    init.start(QStringLiteral(QUENNET_EXE),
               {QStringLiteral("init"), environment_.value(QStringLiteral("QUENNET_TEST_SERVER")),
                QStringLiteral("--demo"), QStringLiteral("5"), QStringLiteral("--team"),
                environment_.value(QStringLiteral("QUENNET_TEST_SERVER_TEAM"))});
    ASSERT_TRUE(init.waitForFinished(120000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    holder_.setProcessEnvironment(environment_);
    holder_.start(QStringLiteral(SESSION_HOLDER), {kSchema, kPrivate});
    ASSERT_EQ(answer(), "ready");
  }

  void TearDown() override {
    for (auto& other : others_) {
      other->kill();
      other->waitForFinished();
    }
    if (holder_.state() != QProcess::NotRunning) {
      holder_.closeWriteChannel();
      if (!holder_.waitForFinished(5000)) holder_.kill();
      holder_.waitForFinished();
    }
    if (started_ && !cluster_.isEmpty())
      QProcess::execute(QStringLiteral("bash"),
                        {QStringLiteral(SOURCE_DIR "/scripts/test-server"), QStringLiteral("stop"), cluster_});
  }

  // What the session answers to command.
  std::string ask(const QString& command) {
    holder_.write((command + QLatin1Char('\n')).toUtf8());
    return answer();
  }
  std::string answer() {
    while (!holder_.canReadLine())
      if (!holder_.waitForReadyRead(60000)) return "no answer: " + holder_.readAllStandardError().toStdString();
    return QString::fromUtf8(holder_.readLine()).trimmed().toStdString();
  }

  // pg_ctl on the cluster, as its owner.
  void serverControl(const QStringList& arguments) {
    QStringList command{serverProgram(QStringLiteral("pg_ctl")), QStringLiteral("-D"),
                        cluster_ + QStringLiteral("/data"), QStringLiteral("-w")};
    command += arguments;
    if (getuid() == 0)
      command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
    QProcess control;
    control.start(getuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command);
    ASSERT_TRUE(control.waitForFinished(60000));
    ASSERT_EQ(control.exitCode(), 0) << control.readAllStandardError().toStdString();
  }
  void stopServer() { serverControl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")}); }
  void startServer() {
    serverControl({QStringLiteral("-l"), cluster_ + QStringLiteral("/server.log"), QStringLiteral("-o"),
                   QStringLiteral("-p ") + environment_.value(QStringLiteral("PGPORT")), QStringLiteral("start")});
  }

  // The stored title of the record the lock names, read on a connection of the test's own.
  QString storedTitle(const QString& row) {
    qputenv("PGPASSFILE", environment_.value(QStringLiteral("PGPASSFILE")).toLocal8Bit());
    Connection connection;
    host::Status why;
    if (!connection.open(environment_.value(QStringLiteral("QUENNET_TEST_SERVER")), &why)) return why.message();
    const host::server::Result read =
        connection.query(QStringLiteral("SELECT \"Title\" FROM %1.\"TAVOMAIN.DB\" WHERE quennet_row = $1").arg(kSchema),
                         {row.toLongLong()});
    return read.isOk() ? read.text(0, 0) : read.status().message();
  }

  // Whether another session of the same user is refused the session's private schema.
  bool privateSchemaHeldElsewhere() {
    qputenv("PGPASSFILE", environment_.value(QStringLiteral("PGPASSFILE")).toLocal8Bit());
    host::server::PrivateSchemaHold other;
    host::Status why;
    host::LockHolder holder;
    return other.connect(environment_.value(QStringLiteral("QUENNET_TEST_SERVER")), &why) &&
           other.take(kPrivate, &holder, &why) == host::server::PrivateSchemaHold::Outcome::HeldElsewhere;
  }

  // Another user's process tries the record lock: its refusal, or "held" (it then
  // holds the lock until the test ends).
  QString otherUserLocks(const QString& table, const QString& row) {
    auto& other = *others_.emplace_back(std::make_unique<QProcess>());
    other.setProcessEnvironment(environment_);
    other.start(QStringLiteral(LOCK_HOLDER), {QStringLiteral("bob"), QStringLiteral("otherbox"), table, row});
    while (!other.canReadLine() && other.state() == QProcess::Running) other.waitForReadyRead(20000);
    other.waitForFinished(200);
    return QString::fromUtf8(other.readAllStandardOutput() + other.readAllStandardError()).trimmed();
  }

  std::vector<std::unique_ptr<QProcess>> others_;
  QString cluster_;
  bool started_ = false;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
  QProcess holder_;
};

int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::string kLost = "The connection to the server was lost; Quennet reconnects";

TEST_F(ServerRestartTest, TheChangePostsTheSearchRunsAndTheLockHoldsAfterARestart) {
  const std::string edited = ask(QStringLiteral("edit TAVOMAIN.DB Title Typed before the restart"));
  ASSERT_EQ(edited.rfind("ok ", 0), 0u) << edited;
  const QStringList lock = QString::fromStdString(edited).split(QLatin1Char(' '));
  ASSERT_TRUE(privateSchemaHeldElsewhere());
  const std::string found = ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL"));
  ASSERT_EQ(found.rfind("ok found ", 0), 0u) << found;

  stopServer();
  QThread::sleep(1);
  startServer();

  // The open search runs again on the new connection, where it stood.
  EXPECT_EQ(ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL")), found);
  // The lock was taken again: another user's process is refused the record.
  const QString other = otherUserLocks(lock[1], lock[2]);
  EXPECT_TRUE(other.startsWith(QStringLiteral("Record is locked by"))) << other.toStdString();
  EXPECT_TRUE(privateSchemaHeldElsewhere());
  // The pending change is kept and posts with the next move.
  EXPECT_EQ(ask(QStringLiteral("post")), "ok");
  EXPECT_EQ(storedTitle(lock[2]).toStdString(), "Typed before the restart");
  const std::string said = ask(QStringLiteral("status"));
  EXPECT_EQ(countOf(said, kLost), 1) << said;
  EXPECT_EQ(countOf(said, "The connection to the server is back"), 1) << said;
  // A fast stop keeps the work tables.
  EXPECT_EQ(countOf(said, "after a crash"), 0) << said;
}

TEST_F(ServerRestartTest, ALockAnotherUserTookWhileTheSessionWasAwayIsSaidByRecord) {
  const std::string edited = ask(QStringLiteral("edit TAVOMAIN.DB Title Typed before the restart"));
  ASSERT_EQ(edited.rfind("ok ", 0), 0u) << edited;
  const QStringList lock = QString::fromStdString(edited).split(QLatin1Char(' '));
  stopServer();
  startServer();
  // Another user comes in first and takes the record the session had locked.
  ASSERT_EQ(otherUserLocks(lock[1], lock[2]), QStringLiteral("held"));
  EXPECT_EQ(ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL")).rfind("ok found ", 0), 0u);
  const std::string said = ask(QStringLiteral("status"));
  EXPECT_NE(
      said.find(QStringLiteral("the lock on record %1 of TAVOMAIN.DB is lost: Record is locked by bob on otherbox")
                    .arg(lock[2])
                    .toStdString()),
      std::string::npos)
      << said;
  // The change is kept, and refused while the other user holds the record.
  const std::string post = ask(QStringLiteral("post"));
  EXPECT_NE(post.find("Record is locked by bob on otherbox"), std::string::npos) << post;
}

TEST_F(ServerRestartTest, ACrashRestartSaysThatTheWorkTablesWereEmptied) {
  ASSERT_EQ(ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL")).rfind("ok found ", 0), 0u);
  // An immediate stop is a crash to the server: it empties every UNLOGGED table when it starts.
  serverControl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
  startServer();
  EXPECT_EQ(ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL")).rfind("ok found ", 0), 0u);
  const std::string said = ask(QStringLiteral("status"));
  EXPECT_NE(said.find("the server restarted after a crash, which emptied this session's work tables"),
            std::string::npos)
      << said;
}

TEST_F(ServerRestartTest, AServerThatStaysAwayFailsEveryStepWithTheReasonAndLeavesAWayOut) {
  ASSERT_EQ(ask(QStringLiteral("edit TAVOMAIN.DB Title Typed before the server went")).rfind("ok ", 0), 0u);
  ASSERT_EQ(ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL")).rfind("ok found ", 0), 0u);
  stopServer();

  QElapsedTimer clock;
  clock.start();
  const std::string post = ask(QStringLiteral("post"));
  EXPECT_EQ(post.rfind("failed ", 0), 0u) << post;
  EXPECT_NE(post.find("no connection to the server"), std::string::npos) << post;
  // Never "none found": the search fails as a failure.
  const std::string search = ask(QStringLiteral("search ITEMTYPE.DB ItemType ARTICLE,MEDICAL"));
  EXPECT_EQ(search.rfind("failed ", 0), 0u) << search;
  EXPECT_NE(search.find("no connection to the server"), std::string::npos) << search;
  const std::string again = ask(QStringLiteral("post"));
  EXPECT_NE(again.find("no connection to the server"), std::string::npos) << again;
  EXPECT_LT(clock.elapsed(), 20000);
  const std::string said = ask(QStringLiteral("status"));
  EXPECT_EQ(countOf(said, kLost), 1) << said;
  // The way out: the form closes, dropping the change.
  EXPECT_EQ(ask(QStringLiteral("close")), "ok");
}

TEST_F(ServerRestartTest, AChangeKeptWhileTheServerWasAwayPostsWhenItIsBack) {
  const std::string edited = ask(QStringLiteral("edit TAVOMAIN.DB Title Typed while the server was away"));
  ASSERT_EQ(edited.rfind("ok ", 0), 0u) << edited;
  const QStringList lock = QString::fromStdString(edited).split(QLatin1Char(' '));
  stopServer();
  EXPECT_NE(ask(QStringLiteral("post")).find("no connection to the server"), std::string::npos);
  EXPECT_NE(ask(QStringLiteral("post")).find("no connection to the server"), std::string::npos);
  // As the record form does after a failed post: the cursor's change is dropped, the
  // form keeps what was typed, and the cursor still stands on the record.
  EXPECT_EQ(ask(QStringLiteral("cancel")), "ok");
  startServer();
  EXPECT_EQ(ask(QStringLiteral("type Title Typed while the server was away")), "ok");
  EXPECT_EQ(ask(QStringLiteral("post")), "ok");
  EXPECT_EQ(storedTitle(lock[2]).toStdString(), "Typed while the server was away");
}

}  // namespace
