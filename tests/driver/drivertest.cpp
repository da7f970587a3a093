// Runs every driver script in cases/ through the quennet executable, on a catalogue
// made afresh by `quennet init`, and compares the transcript with NAME.expected.
//
// Lines of a script that start with "#!" prepare the catalogue before the run (the
// driver reads them as comments):
//   #! empty TABLE               delete every record of TABLE
//   #! insert TABLE a | b | ...  add a record (fields in order, " | " between, empty = blank)
//   #! remove TABLE              delete TABLE's file
//   #! copy TABLE TARGET         copy TABLE whole onto TARGET, as WORKPREP does
//   #! garble TABLE              overwrite TABLE's file with bytes that are no table
//   #! readonly                  run on a working folder whose files and folder are
//                                read-only (as the user "nobody" when run as root,
//                                since root writes whatever the permissions say)
//   #! strict                    run the driver with --strict
//   #! exits N                   the run must end with status N
// TABLE may be a work table (":PRIV:"). In the expected transcript WORKDIR and PRIVDIR
// stand for the run's folders. Unless "#! exits" says otherwise, a case whose
// transcript holds an "error:" line, or a strict case that shows an "ERROR" box, must
// exit with status 1, any other 0.
//
// With QUENNET_TEST_STORE=server the catalogue is made on the test server instead
// (`quennet init` of a connection string, a schema of each case's own) and the run
// opens it there; the cases about files (garble, remove, readonly) are the folder
// store's alone and are skipped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include "host/session.h"
#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "servercatalogue.h"

namespace {

const QFile::Permissions kReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kReadOnlyFolder = kReadOnlyFile | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kAllPermissions = kReadOnlyFolder | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

QString casesDir() { return QStringLiteral(QUENNET_SOURCE_DIR "/tests/driver/cases"); }

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  const QStringList scripts = QDir(casesDir()).entryList({QStringLiteral("*.script")}, QDir::Files, QDir::Name);
  for (const QString& script : scripts) names.push_back(script.chopped(7).toStdString());
  return names;
}

QString readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Applies one "#!" line; false with a reason when it cannot. serverStore: the
// catalogue's store when it is on the test server (a table is removed there as an
// administrator would drop it), else nullptr.
bool prepare(const QString& directive, const QString& workDir, const QString& privDir,
             host::server::ServerStore* serverStore, QString* error) {
  const QString text = directive.mid(2).trimmed();
  const QString verb = text.section(QLatin1Char(' '), 0, 0);
  const QString rest = text.section(QLatin1Char(' '), 1).trimmed();
  const QString table = rest.section(QLatin1Char(' '), 0, 0);
  host::Session::current().setWorkDir(workDir);
  host::Session::current().setPrivDir(privDir);
  if (verb == QLatin1String("exits") || verb == QLatin1String("readonly") || verb == QLatin1String("strict"))
    return true;
  if (verb == QLatin1String("garble")) {
    bool exists = false;
    QFile file(host::Session::current().resolveTable(table, &exists));
    if (!exists || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      *error = QStringLiteral("cannot garble ") + table;
    file.write(QByteArray(20000, 'x'));
    return error->isEmpty();
  }
  if (verb == QLatin1String("copy")) {
    host::Table source(table);
    if (!source.copy(rest.section(QLatin1Char(' '), 1).trimmed())) *error = source.lastError().message();
    return error->isEmpty();
  }
  if (verb == QLatin1String("remove") && serverStore) {
    host::server::ResolvedTable found;
    host::Status why;
    if (!serverStore->resolve(table, &found, &why) || !serverStore->dropTable(table, &why))
      *error = QStringLiteral("cannot remove ") + table + QStringLiteral(": ") + why.message();
    return error->isEmpty();
  }
  if (verb == QLatin1String("remove")) {
    bool exists = false;
    const QString path = host::Session::current().resolveTable(table, &exists);
    if (!exists || !QFile::remove(path)) *error = QStringLiteral("cannot remove ") + table;
    return error->isEmpty();
  }
  host::tCursor cursor;
  if (!cursor.open(table) || !cursor.edit()) {
    *error = cursor.errorText();
    return false;
  }
  if (verb == QLatin1String("empty")) {
    if (!cursor.empty()) *error = cursor.errorText();
  } else if (verb == QLatin1String("insert")) {
    const QStringList values = rest.section(QLatin1Char(' '), 1).split(QStringLiteral(" | "));
    bool ok = cursor.insertRecord();
    for (int i = 0; ok && i < values.size(); ++i) {
      const QString value = values[i].trimmed();
      if (!value.isEmpty()) ok = cursor.setFieldValue(i + 1, value);
    }
    ok = ok && cursor.updateRecord();
    if (!ok) *error = cursor.errorText();
  } else {
    *error = QStringLiteral("unknown directive ") + directive;
  }
  cursor.close();
  return error->isEmpty();
}

class DriverCase : public testing::TestWithParam<std::string> {};

TEST_P(DriverCase, PrintsItsTranscript) {
  const QString name = QString::fromStdString(GetParam());
  const QString script = casesDir() + QLatin1Char('/') + name + QStringLiteral(".script");
  const QString expected = readFile(casesDir() + QLatin1Char('/') + name + QStringLiteral(".expected"));
  ASSERT_FALSE(expected.isEmpty()) << "no " << name.toStdString() << ".expected";

  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QStringList lines = readFile(script).split(QLatin1Char('\n'));
  const bool onServer = qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server");
  host::testing::ServerCatalogue server;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (onServer) {
    if (!host::testing::ServerCatalogue::serverRuns()) GTEST_SKIP() << "No test server: scripts/test starts one";
    for (const QString& line : lines)
      for (const char* fileCase : {"#! garble"})
        if (line.startsWith(QLatin1String(fileCase))) GTEST_SKIP() << "a case about the folder store's files";
  }
  const QString workDir =
      onServer ? qEnvironmentVariable("QUENNET_TEST_SERVER") : temp.filePath(QStringLiteral("catalogue"));
  const QString privDir = temp.filePath(QStringLiteral("private"));
  if (onServer) {
    const QString schema = QStringLiteral("drive_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    environment.insert(QStringLiteral("QUENNET_SCHEMA"), schema);
    environment.insert(QStringLiteral("QUENNET_PRIVATE_SCHEMA"), schema + QStringLiteral("_priv"));
  }
  // On a server the report template is a file of the folder the program starts in,
  // where init puts it.
  const QString runDir = temp.filePath(QStringLiteral("run"));
  ASSERT_TRUE(QDir().mkpath(runDir));
  QProcess init;
  init.setProcessEnvironment(environment);
  init.setWorkingDirectory(runDir);
  init.start(QStringLiteral(QUENNET_EXE), {QStringLiteral("init"), workDir});
  ASSERT_TRUE(init.waitForFinished(60000));
  ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
  if (onServer) {
    host::Status why;
    ASSERT_TRUE(server.attach(environment.value(QStringLiteral("QUENNET_SCHEMA")), &why, true))
        << why.message().toStdString();
  }

  const bool strict = lines.contains(QStringLiteral("#! strict"));
  int exitCode = -1;
  bool readOnly = false;
  for (const QString& line : lines) {
    if (!line.startsWith(QLatin1String("#!"))) continue;
    if (line.startsWith(QLatin1String("#! exits "))) exitCode = line.mid(9).trimmed().toInt();
    if (line.trimmed() == QLatin1String("#! readonly")) readOnly = true;
    QString error;
    ASSERT_TRUE(prepare(line, workDir, privDir, server.store(), &error))
        << line.toStdString() << ": " << error.toStdString();
  }

  // On a server a read-only catalogue is one its user may only read: the second role
  // of the test server, given the use of the schema and SELECT on its tables, with a
  // private schema of its own.
  QString driveDir = workDir;
  host::server::Connection reader;
  const QString readerSchema = environment.value(QStringLiteral("QUENNET_SCHEMA")) + QStringLiteral("_reader");
  if (onServer && readOnly) {
    driveDir = qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND");
    host::Status why;
    ASSERT_TRUE(reader.open(driveDir, &why)) << why.message().toStdString();
    host::server::Connection& owner = server.store()->connection();
    const QString schema = owner.quoteIdentifier(environment.value(QStringLiteral("QUENNET_SCHEMA")));
    const QString role = owner.quoteIdentifier(reader.role());
    ASSERT_TRUE(
        owner.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2; GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2")
                       .arg(schema, role)))
        << owner.lastError().message().toStdString();
    environment.insert(QStringLiteral("QUENNET_PRIVATE_SCHEMA"), readerSchema);
  }
  QString program = QStringLiteral(QUENNET_EXE);
  // Settings the run keeps (the result list's columns) go to the run's own folder.
  const QString configDir = temp.filePath(QStringLiteral("config"));
  QStringList arguments{QStringLiteral("--workdir"), driveDir, QStringLiteral("--privdir"), privDir,
                        QStringLiteral("drive")};
  if (strict) arguments.append(QStringLiteral("--strict"));
  arguments.append(script);
  if (readOnly && !onServer) {
    for (const QString& folder : {privDir, configDir}) {
      ASSERT_TRUE(QDir().mkpath(folder));
      ASSERT_TRUE(QFile::setPermissions(folder, kAllPermissions));
    }
    ASSERT_TRUE(QFile::setPermissions(temp.path(), kReadOnlyFolder));
    for (const QString& file : QDir(workDir).entryList(QDir::Files))
      ASSERT_TRUE(QFile::setPermissions(QDir(workDir).filePath(file), kReadOnlyFile));
    ASSERT_TRUE(QFile::setPermissions(workDir, kReadOnlyFolder));
    if (::geteuid() == 0) {
      const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
      if (setpriv.isEmpty()) GTEST_SKIP() << "running as root without setpriv: no user for whom chmod holds";
      arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), program} +
                  arguments;
      program = setpriv;
    }
  }
  QProcess drive;
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
  drive.setProcessEnvironment(environment);
  drive.setWorkingDirectory(runDir);
  drive.start(program, arguments);
  ASSERT_TRUE(drive.waitForFinished(120000));
  if (reader.isOpen())
    reader.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(reader.quoteIdentifier(readerSchema)));
  if (readOnly && !onServer) {
    // What the run left in the private folder belongs to another user: let it go.
    QFile::setPermissions(workDir, kAllPermissions);
    QFile::setPermissions(temp.path(), kAllPermissions);
  }
  QString transcript = QString::fromUtf8(drive.readAllStandardOutput());
  if (onServer) {  // the server names its schemas where a folder is named
    const QString schema = environment.value(QStringLiteral("QUENNET_SCHEMA"));
    transcript.replace(QStringLiteral("schema ") + schema + QStringLiteral("_priv"), QStringLiteral("PRIVDIR"));
    transcript.replace(QStringLiteral("schema ") + schema, QStringLiteral("WORKDIR"));
  }
  transcript.replace(driveDir, QStringLiteral("WORKDIR"));
  transcript.replace(workDir, QStringLiteral("WORKDIR"));
  transcript.replace(privDir, QStringLiteral("PRIVDIR"));
  EXPECT_EQ(transcript.toStdString(), expected.toStdString())
      << "stderr: " << drive.readAllStandardError().toStdString();
  const bool expectsError = expected.startsWith(QLatin1String("error:")) ||
                            expected.contains(QLatin1String("\nerror:")) ||
                            (strict && expected.contains(QLatin1String("box ERROR:")));
  EXPECT_EQ(drive.exitCode(), exitCode >= 0 ? exitCode : expectsError ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverCase, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
