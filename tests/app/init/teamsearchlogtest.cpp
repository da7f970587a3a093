// A team member's searches on a team catalogue of a server: logged into the log that
// init made, with the member as the user; and on a catalogue that has no log yet
// (made before there was one), which a member may not make, the search still shows
// its hits and the status line says why its run is not logged.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include "app/commandline.h"
#include "app/commandtable.h"
#include "host/searches/searchtables.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"

namespace {

// What a driver run of script as the team's second role printed.
QString driveAsMember(const QString& script, const QString& privDir) {
  QProcess drive;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("USER"), QStringLiteral("member"));
  environment.insert(QStringLiteral("QUENNET_PRIVATE_SCHEMA"),
                     environment.value(QStringLiteral("QUENNET_SCHEMA")) + QStringLiteral("_member"));
  drive.setProcessEnvironment(environment);
  drive.start(QStringLiteral(QUENNET_EXE),
              {QStringLiteral("drive"), QStringLiteral("-"), QStringLiteral("--workdir"),
               qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND"), QStringLiteral("--privdir"), privDir});
  drive.write(script.toUtf8());
  drive.closeWriteChannel();
  EXPECT_TRUE(drive.waitForFinished(60000));
  EXPECT_EQ(drive.exitCode(), 0) << drive.readAllStandardError().toStdString();
  return QString::fromUtf8(drive.readAllStandardOutput());
}

QString dumpedLog(const QString& privDir) { return driveAsMember(QStringLiteral("dump SRCHLOG.DB\n"), privDir); }

TEST(TeamSearchLogTest, AMembersSearchIsLoggedAndALogTheMemberMayNotMakeIsSaid) {
  const QString server = qEnvironmentVariable("QUENNET_TEST_SERVER");
  const QString team = qEnvironmentVariable("QUENNET_TEST_SERVER_TEAM");
  if (server.isEmpty() || team.isEmpty() || qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND").isEmpty())
    GTEST_SKIP() << "No test server with a team role and a second member (scripts/test starts one)";
  QTemporaryDir folder;
  const QString schema = QStringLiteral("teamlog_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
  qputenv("QUENNET_SCHEMA", schema.toUtf8());
  qputenv("QUENNET_PRIVATE_SCHEMA", (schema + QStringLiteral("_priv")).toUtf8());
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  {
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(runCommand(*findCommand(QStringLiteral("init")), {server, "--demo", "40", "--team", team}, outStream,
                         errStream),
              0)
        << err.toStdString();
  }
  const QString search =
      QStringLiteral("run WORKPREP\nopen Finder.FDL\nset DocumentTitle silicone\npush RunSearchButton\nclose\n");
  const QString first = driveAsMember(search, folder.filePath(QStringLiteral("private")));
  EXPECT_TRUE(first.contains(QStringLiteral(" Matching records\\nwere found!"))) << first.toStdString();
  EXPECT_FALSE(first.contains(QStringLiteral("search log"))) << first.toStdString();
  const QStringList logged = dumpedLog(folder.filePath(QStringLiteral("private"))).split(QLatin1Char('\n'));
  ASSERT_GE(logged.size(), 2);
  EXPECT_TRUE(logged[1].startsWith(QStringLiteral("1 | member | "))) << logged[1].toStdString();
  EXPECT_TRUE(logged[1].contains(QStringLiteral("| criteria | DocumentTitle=\"SILICONE\" | ")))
      << logged[1].toStdString();

  // A catalogue without a log, as one made before there was one.
  {
    host::server::ServerStore owner;
    host::Status why;
    ASSERT_TRUE(owner.open(server, schema, schema + QStringLiteral("_priv"), &why)) << why.message().toStdString();
    ASSERT_TRUE(owner.dropTable(host::kSearchLogTable, &why)) << why.message().toStdString();
  }
  const QString second = driveAsMember(search, folder.filePath(QStringLiteral("private")));
  EXPECT_TRUE(second.contains(QStringLiteral(" Matching records\\nwere found!"))) << second.toStdString();
  EXPECT_TRUE(
      second.contains(QStringLiteral("status The search log could not be written: Changing the structure of "
                                     "shared table SRCHLOG.DB needs the catalogue's owner role")))
      << second.toStdString();

  host::server::Connection connection;
  host::Status why;
  ASSERT_TRUE(connection.open(server, &why)) << why.message().toStdString();
  for (const QString& dropped : {schema, schema + QStringLiteral("_priv"), schema + QStringLiteral("_member")})
    connection.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection.quoteIdentifier(dropped)));
  connection.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(connection.quoteIdentifier(schema + "_owner")));
  qunsetenv("QUENNET_SCHEMA");
  qunsetenv("QUENNET_PRIVATE_SCHEMA");
  QDir::setCurrent(before);
}

}  // namespace
