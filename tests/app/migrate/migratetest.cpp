// `quennet migrate`: a folder catalogue onto the test server and back into a new
// folder, with the same tables and every kind of text value; a target that holds a
// catalogue refused and left as it was; a copy that fails part-way (a value the
// program refuses, a key the server refuses in the middle of a COPY, the process
// killed in the middle of one) leaving the server without the catalogue. Each test
// has a catalogue schema of its own (QUENNET_SCHEMA, which the processes inherit)
// and drops it at the end.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "host/store/folder/internal/database.h"
#include "host/store/server/connection.h"

namespace {

struct ProgramRun {
  int code = -1;
  QString out;
  QString err;
};

ProgramRun quennet(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUENNET_EXE), arguments);
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(120000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

const QStringList kTables{"TAVOMAIN.DB", "TAVOMANU.DB", "TAVOKEYS.DB", "TAVONAME.DB", "AUTONUM.DB",
                          "ITEMTYPE.DB", "KEYWORDS.DB", "MANULIST.DB", "SRCHTEMP.DB"};

// The program's own dump of every catalogue table (quennet drive).
QString dumped(const QString& workDir, const QString& privDir) {
  QByteArray script;
  for (const QString& table : kTables) script += QStringLiteral("dump %1\n").arg(table).toUtf8();
  QStringList arguments{QStringLiteral("drive"), QStringLiteral("-"), QStringLiteral("--workdir"), workDir};
  if (!privDir.isEmpty()) arguments << QStringLiteral("--privdir") << privDir;
  const ProgramRun run = quennet(arguments, script);
  EXPECT_EQ(run.code, 0) << run.err.toStdString();
  return run.out;
}

class MigrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = qEnvironmentVariable("QUENNET_TEST_SERVER");
    if (server_.isEmpty()) GTEST_SKIP() << "No test server: QUENNET_TEST_SERVER is not set (scripts/test starts one)";
    schema_ = QStringLiteral("migrate_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    qputenv("QUENNET_SCHEMA", schema_.toUtf8());
    // Work tables of its own: tests side by side share the role, and a private schema
    // that another session holds is said on the transcript.
    qputenv("QUENNET_PRIVATE_SCHEMA", (schema_ + QStringLiteral("_priv")).toUtf8());
    host::Status why;
    ASSERT_TRUE(connection_.open(server_, &why)) << why.message().toStdString();
    ASSERT_TRUE(temp_.isValid());
    demo_ = path("demo");
    const ProgramRun init = quennet({"init", demo_, "--demo", "40"});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
  }
  void TearDown() override {
    if (server_.isEmpty()) return;
    connection_.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection_.quoteIdentifier(schema_)));
    connection_.exec(
        QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection_.quoteIdentifier(schema_ + "_priv")));
    qunsetenv("QUENNET_SCHEMA");
    qunsetenv("QUENNET_PRIVATE_SCHEMA");
  }
  QString path(const QString& name) const { return QDir(temp_.path()).filePath(name); }
  bool schemaExists() {
    host::server::Result result =
        connection_.query(QStringLiteral("SELECT to_regnamespace($1) IS NOT NULL"), {schema_});
    return result.isOk() && result.boolean(0, 0);
  }
  QString folderDump(const QString& folder) { return dumped(folder, privDir_.path()); }
  // Runs statements on a table file of the demo catalogue, as a damaged or hand-made
  // source would hold them.
  void changeSource(const QString& table, const QString& sql) {
    host::Database file;
    host::Status why;
    ASSERT_TRUE(file.open(QDir(demo_).filePath(table), host::Database::Mode::ReadWrite, &why));
    ASSERT_TRUE(file.exec(sql, &why)) << why.message().toStdString();
  }

  QString server_;
  QString schema_;
  QString demo_;
  host::server::Connection connection_;
  QTemporaryDir temp_;
  QTemporaryDir privDir_;
};

TEST_F(MigrateTest, AFolderCatalogueGoesToTheServerAndBackWithTheSameTables) {
  // Text that COPY must escape: tab, newline, carriage return, backslashes (one
  // before N, as COPY writes NULL), letters beyond ASCII; and a blank.
  changeSource(QStringLiteral("TAVOMAIN.DB"),
               QStringLiteral("UPDATE records SET \"Title\" = 'tab' || char(9) || 'line' || char(10) || 'cr' || "
                              "char(13) || 'end', \"Summary\" = char(92) || 'N', \"Source\" = "
                              "'C:' || char(92) || char(92) || 'Akten ß é Ωμέγα 😀', \"Court\" = NULL "
                              "WHERE \"ID\" = 7"));
  const QString before = folderDump(demo_);
  ASSERT_TRUE(before.contains(QStringLiteral("Ωμέγα"))) << before.toStdString();
  EXPECT_GT(before.count(QLatin1Char('\n')), 200);

  const ProgramRun toServer = quennet(
      {"migrate", "--from", demo_, "--to", server_, "--team", qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM")});
  ASSERT_EQ(toServer.code, 0) << toServer.err.toStdString();
  EXPECT_TRUE(toServer.out.startsWith("Copied 40 documents (")) << toServer.out.toStdString();
  EXPECT_EQ(dumped(server_, privDir_.path()), before);

  const QString back = path("back/catalogue");
  const ProgramRun toFolder = quennet({"migrate", "--from", server_, "--to", back});
  ASSERT_EQ(toFolder.code, 0) << toFolder.err.toStdString();
  EXPECT_TRUE(toFolder.out.startsWith("Copied 40 documents (")) << toFolder.out.toStdString();
  EXPECT_TRUE(toFolder.out.trimmed().endsWith(back)) << toFolder.out.toStdString();
  EXPECT_EQ(folderDump(back), before);
  EXPECT_TRUE(QFile::exists(QDir(back).filePath(QStringLiteral("OneRecrd.RDL")))) << "a folder init would make";
  EXPECT_EQ(folderDump(demo_), before) << "the source is only read";
}

TEST_F(MigrateTest, ATargetThatHoldsACatalogueIsRefusedAndLeftAsItWas) {
  const QString other = path("other");
  ASSERT_EQ(quennet({"init", other, "--demo", "3"}).code, 0);
  ASSERT_EQ(quennet({"migrate", "--from", other, "--to", server_}).code, 0);
  const QString onServer = dumped(server_, privDir_.path());

  const ProgramRun again = quennet({"migrate", "--from", demo_, "--to", server_});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
  EXPECT_TRUE(again.err.startsWith("migrate: ")) << again.err.toStdString();
  EXPECT_EQ(dumped(server_, privDir_.path()), onServer);

  const QString demoBefore = folderDump(demo_);
  const ProgramRun intoFolder = quennet({"migrate", "--from", server_, "--to", demo_});
  EXPECT_EQ(intoFolder.code, 1);
  EXPECT_TRUE(intoFolder.err.contains("already holds a catalogue")) << intoFolder.err.toStdString();
  EXPECT_EQ(folderDump(demo_), demoBefore);

  // A password in the target is refused and never repeated.
  const ProgramRun withPassword = quennet({"migrate", "--from", demo_, "--to", server_ + " password=Sesame-4711"});
  EXPECT_EQ(withPassword.code, 1);
  EXPECT_FALSE((withPassword.out + withPassword.err).contains("Sesame-4711")) << withPassword.err.toStdString();
  EXPECT_EQ(dumped(server_, privDir_.path()), onServer);
}

// A value the server store cannot take, in the middle of a table's COPY after the
// earlier tables went in: the program refuses it, naming table and field, and
// nothing is left. The item-type list (copied after the main table and its details)
// holds a value too long for its field; then a title holds a NUL character, which a
// text on the server cannot (the main table goes first, so the earlier fault waits).
TEST_F(MigrateTest, AValueThatDoesNotFitFailsTheCopyNamingTableAndFieldAndLeavesNothing) {
  const struct {
    const char* table;
    QString sql;
    const char* reason;
  } cases[] = {
      {"ITEMTYPE.DB", QStringLiteral("INSERT INTO records(\"ItemType\") VALUES ('%1')").arg(QString(41, 'x')),
       "ITEMTYPE.DB: ItemType: 41 characters, at most 40 fit"},
      {"TAVOMAIN.DB", QStringLiteral("UPDATE records SET \"Title\" = 'A' || char(0) || 'B' WHERE \"ID\" = 30"),
       "TAVOMAIN.DB: Title refuses the NUL character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    changeSource(QString::fromLatin1(c.table), c.sql);
    const ProgramRun run = quennet({"migrate", "--from", demo_, "--to", server_});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nothing was left on the server")) << run.err.toStdString();
    EXPECT_FALSE(schemaExists());
  }
}

// A document whose date cannot exist (let in by an older version) is not carried
// over unseen: the copy stops naming it, and says how to find every such document.
TEST_F(MigrateTest, ADocumentWhoseDateCannotExistStopsTheCopyAndLeavesNothing) {
  changeSource(QStringLiteral("TAVOMAIN.DB"),
               QStringLiteral("UPDATE records SET \"DateMon\" = 2, \"DateDay\" = 31 WHERE \"ID\" = 12"));
  const ProgramRun run = quennet({"migrate", "--from", demo_, "--to", server_});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("TAVOMAIN.DB, ID 12: DateDay: 2/31/"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("quennet check lists every date that cannot exist; nothing was left on the server"))
      << run.err.toStdString();
  EXPECT_FALSE(schemaExists());
}

// A source whose key index was lost holds one ID twice: nothing in the program
// checks that, so the server's unique index refuses the row in the middle of the
// main table's COPY, and the whole transaction goes.
TEST_F(MigrateTest, AKeyTheServerRefusesInTheMiddleOfACopyLeavesNothing) {
  changeSource(QStringLiteral("TAVOMAIN.DB"),
               QStringLiteral("DROP INDEX records_key; INSERT INTO records(\"ID\", \"Title\") VALUES (20, 'again')"));
  const ProgramRun run = quennet({"migrate", "--from", demo_, "--to", server_});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("TAVOMAIN.DB")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Key (\"ID\")=(20) already exists")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("nothing was left on the server")) << run.err.toStdString();
  EXPECT_FALSE(schemaExists());

  // The server is as it was: the same catalogue, whole, goes in afterwards.
  changeSource(QStringLiteral("TAVOMAIN.DB"), QStringLiteral("DELETE FROM records WHERE \"Title\" = 'again'"));
  const ProgramRun again = quennet({"migrate", "--from", demo_, "--to", server_});
  EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

// The program is killed while its COPY runs: the server ends the connection and
// rolls back its one transaction, so nothing of the catalogue is ever seen, and a
// new migration finds the target free.
TEST_F(MigrateTest, AMigrationKilledInTheMiddleOfACopyLeavesNothing) {
  const QString large = path("large");
  ASSERT_EQ(quennet({"init", large, "--demo", "20000"}).code, 0);
  QProcess migration;
  migration.start(QStringLiteral(QUENNET_EXE), {"migrate", "--from", large, "--to", server_});
  ASSERT_TRUE(migration.waitForStarted());
  // The migration's server process, once it has copied rows of its first table.
  const QString copying = QStringLiteral(
      "SELECT p.pid FROM pg_stat_progress_copy p JOIN pg_stat_activity a ON a.pid = p.pid "
      "WHERE a.application_name LIKE 'quennet %' AND p.tuples_processed > 0");
  QElapsedTimer clock;
  clock.start();
  qint64 backend = 0;
  while (backend == 0 && clock.elapsed() < 60000 && migration.state() == QProcess::Running) {
    host::server::Result found = connection_.query(copying);
    if (found.isOk() && found.rowCount() > 0) backend = found.integer(0, 0);
  }
  ASSERT_NE(backend, 0) << "the migration was not seen copying";
  ::kill(pid_t(migration.processId()), SIGKILL);
  ASSERT_TRUE(migration.waitForFinished());
  EXPECT_EQ(migration.exitStatus(), QProcess::CrashExit) << "the migration ended before it was killed";
  // The server sees the socket close and ends the session.
  for (int attempt = 0; attempt < 500; ++attempt) {
    host::server::Result alive =
        connection_.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1"), {backend});
    if (alive.isOk() && alive.integer(0, 0) == 0) break;
    QThread::msleep(10);
  }
  EXPECT_FALSE(schemaExists());
  const ProgramRun again = quennet({"migrate", "--from", demo_, "--to", server_});
  EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

}  // namespace
