// Sessions of one user given one private folder: real quennet processes on one
// --privdir (on the server also one private schema, as sessions of one role get),
// started together, each searching for its own word and reading its own count; a
// session killed while it worked in a folder of its own; an export of the hits while
// another session holds them. With QUENNET_TEST_STORE=server the catalogue is made by
// `quennet init` on the test server, in schemas of the test's own.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "host/store/server/connection.h"
#include "host/store/server/result.h"
#include "servercatalogue.h"

namespace {

// Title words of the demo catalogue, each found in a different number of documents.
const QStringList kWords = {QStringLiteral("IMPLANT"), QStringLiteral("SILICONE"), QStringLiteral("LETTER"),
                            QStringLiteral("MEMORANDUM")};
constexpr int kDemoDocuments = 3000;
const QString kInUse = QStringLiteral(" is in use by ");

bool onServer() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

// A drive script that searches the titles for word `times` times, showing the count
// of the record form after each search.
QString searchScript(const QString& word, int times) {
  QString script = QStringLiteral("open XavDesk.FDL\n");
  for (int i = 0; i < times; ++i)
    script += QStringLiteral(
                  "push Find\nset DocumentTitle %1\npush \"Run Search\"\npush Done\nshow Number_of_Records\n"
                  "push Reset\n")
                  .arg(word);
  return script;
}

// Every count a transcript says: the search's box and the record form's.
QList<qint64> countsIn(const QString& transcript) {
  static const QRegularExpression count(
      QStringLiteral("^(?:box ATTENTION: (\\d+) Matching records|Number_of_Records = (\\d+)$)"),
      QRegularExpression::MultilineOption);
  QList<qint64> counts;
  for (auto it = count.globalMatch(transcript); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    counts << (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toLongLong();
  }
  return counts;
}

class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    ASSERT_TRUE(QDir().mkpath(runDir()));
    if (onServer()) {
      if (!host::testing::ServerCatalogue::serverRuns())
        GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
      schemas_ = host::testing::ServerCatalogue::chooseProgramSchemas(QStringLiteral("privdir"));
    }
    workDir_ = onServer() ? qEnvironmentVariable("QUENNET_TEST_SERVER") : temp_.filePath(QStringLiteral("catalogue"));
    const Run made = run({QStringLiteral("init"), workDir_, QStringLiteral("--demo"), QString::number(kDemoDocuments)});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
  }
  void TearDown() override {
    for (const auto& process : running_) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(10000);
    }
    if (!schemas_.isEmpty()) host::testing::ServerCatalogue::drop(schemas_ + sessionSchemas());
  }

  struct Run {
    int code = -1;
    QString out;
    QString err;
  };

  QString runDir() const { return temp_.filePath(QStringLiteral("run")); }
  QString privDir() const { return temp_.filePath(QStringLiteral("private")); }
  QString scriptFile(const QString& name, const QString& text) {
    const QString path = temp_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return path;
  }

  // A quennet process in the program's folder (forms, report), started.
  QProcess* start(const QStringList& arguments) {
    running_.push_back(std::make_unique<QProcess>());
    QProcess* process = running_.back().get();
    process->setWorkingDirectory(runDir());
    process->start(QStringLiteral(QUENNET_EXE), arguments);
    EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
    return process;
  }
  // folder: the session's private folder, when not the one the test's sessions share.
  QProcess* startDrive(const QString& script, const QString& folder = {}) {
    return start({QStringLiteral("drive"), script, QStringLiteral("--workdir"), workDir_, QStringLiteral("--privdir"),
                  folder.isEmpty() ? privDir() : folder});
  }
  static Run finish(QProcess* process) {
    Run result;
    EXPECT_TRUE(process->waitForFinished(300000)) << "quennet did not end";
    result.code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.out = QString::fromUtf8(process->readAllStandardOutput());
    result.err = QString::fromUtf8(process->readAllStandardError());
    return result;
  }
  Run run(const QStringList& arguments) { return finish(start(arguments)); }

  // The session folders in the private folder.
  QStringList sessionFolders() const {
    return QDir(privDir()).entryList({QStringLiteral("session-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  // On the server: the session schemas made beside the test's private schema.
  QStringList sessionSchemas() const {
    QStringList names;
    if (schemas_.isEmpty()) return names;
    host::server::Connection connection;
    host::Status why;
    if (!connection.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), &why)) return names;
    const host::server::Result found =
        connection.query(QStringLiteral("SELECT nspname FROM pg_catalog.pg_namespace WHERE strpos(nspname, $1) = 1"),
                         {schemas_.last() + QStringLiteral("_session_")});
    for (int row = 0; found.isOk() && row < found.rowCount(); ++row) names << found.text(row, 0);
    return names;
  }
  // Waits until the process holds the private folder (its lock file names it).
  bool waitUntilHolding(QProcess* process) {
    const QString lockFile = QDir(privDir()).filePath(QStringLiteral("Holder.lock"));
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(20)) {
      QFile file(lockFile);
      if (file.open(QIODevice::ReadOnly) &&
          QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 2, 2).toLongLong() == process->processId())
        return true;
      if (process->state() == QProcess::NotRunning) return false;
    }
    return false;
  }
  QString sessionFolderOf(QProcess* process) const {
    QString machine = QSysInfo::machineHostName();
    machine.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._]")), QStringLiteral("_"));
    return QStringLiteral("session-%1-%2").arg(machine).arg(process->processId());
  }

  QTemporaryDir temp_;
  QString workDir_;
  QStringList schemas_;  // on the server: the catalogue's and the private schema
  std::vector<std::unique_ptr<QProcess>> running_;
};

TEST_F(PrivateFolderTest, FourSessionsStartedTogetherEachCountTheirOwnSearches) {
  // The first round starts on a private folder (and schema) that no session made yet.
  // On the server the last round's sessions have private folders of their own, as on
  // machines of their own, and share the role's private schema alone.
  constexpr int kRounds = 3;
  constexpr int kSearches = 4;
  QList<QList<Run>> rounds;
  QList<QPair<QString, qint64>> lastSearches;  // criteria and count in the folder after each round
  for (int round = 1; round <= kRounds; ++round) {
    const bool machinesOfTheirOwn = onServer() && round == kRounds;
    QList<QProcess*> sessions;
    for (const QString& word : kWords)
      sessions << startDrive(scriptFile(word + QStringLiteral(".script"), searchScript(word, kSearches)),
                             machinesOfTheirOwn ? temp_.filePath(word) : QString());
    QList<Run> results;
    for (QProcess* session : sessions) results << finish(session);
    rounds << results;
    // What an export of the hits would say produced them: one session's search, whole.
    QSettings lastSearch(QDir(privDir()).filePath(QStringLiteral("LastSearch.ini")), QSettings::IniFormat);
    if (machinesOfTheirOwn) {
      lastSearches << lastSearches.last();  // the shared folder was not used
    } else {
      lastSearches << qMakePair(lastSearch.value(QStringLiteral("criteria/1/text")).toString(),
                                lastSearch.value(QStringLiteral("search/found")).toLongLong());
    }
    EXPECT_EQ(sessionFolders(), QStringList()) << "each session's own folder goes when it ends";
    EXPECT_EQ(sessionSchemas(), QStringList()) << "each session's own schema goes when it ends";
  }
  // What each search finds in a session alone.
  QList<qint64> alone;
  for (const QString& word : kWords) {
    const Run result = finish(startDrive(scriptFile(word + QStringLiteral(".once"), searchScript(word, 1))));
    ASSERT_EQ(result.code, 0) << result.out.toStdString() << result.err.toStdString();
    const QList<qint64> counts = countsIn(result.out);
    ASSERT_EQ(counts.size(), 2) << result.out.toStdString();
    alone << counts.first();
  }
  EXPECT_EQ(QSet<qint64>(alone.begin(), alone.end()).size(), kWords.size()) << "the words tell the sessions apart";
  for (int round = 0; round < kRounds; ++round) {
    const qsizetype word = kWords.indexOf(lastSearches[round].first);
    ASSERT_NE(word, -1) << "round " << round + 1 << ": " << lastSearches[round].first.toStdString();
    EXPECT_EQ(lastSearches[round].second, alone[word]) << "round " << round + 1 << ": the count of another search";
    for (int i = 0; i < kWords.size(); ++i) {
      const Run& result = rounds[round][i];
      const std::string context =
          QStringLiteral("round %1, %2:\n%3%4").arg(round + 1).arg(kWords[i], result.out, result.err).toStdString();
      EXPECT_EQ(result.code, 0) << context;
      EXPECT_FALSE(result.out.contains(QStringLiteral("ERROR")) || result.out.contains(QStringLiteral("error:")))
          << context;
      EXPECT_EQ(countsIn(result.out), QList<qint64>(2 * kSearches, alone[i])) << context;
      EXPECT_LE(result.out.count(kInUse), 1) << "said once: " << context;
    }
  }
}

TEST_F(PrivateFolderTest, AKilledSessionsOwnFolderIsRemovedAtTheNextStart) {
  const QString longRun = scriptFile(QStringLiteral("long.script"), searchScript(kWords[0], 2000));
  QProcess* holder = startDrive(longRun);
  ASSERT_TRUE(waitUntilHolding(holder));
  QProcess* second = startDrive(longRun);
  const QString ownFolder = sessionFolderOf(second);
  bool made = false;
  for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && !made; QThread::msleep(20))
    made = sessionFolders().contains(ownFolder) &&
           (onServer() ? !sessionSchemas().isEmpty()
                       : QDir(QDir(privDir()).filePath(ownFolder)).exists(QStringLiteral("SRCHTEMP.DB")));
  ASSERT_TRUE(made) << "the second session works in a folder of its own: " << sessionFolders().join(' ').toStdString();
  ::kill(pid_t(second->processId()), SIGKILL);
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(sessionFolders(), QStringList{ownFolder}) << "a killed session leaves its folder";
  // The holder is killed too: its name stays in the lock file, of a process that is gone.
  ::kill(pid_t(holder->processId()), SIGKILL);
  ASSERT_TRUE(holder->waitForFinished(10000));

  const Run next = finish(startDrive(scriptFile(QStringLiteral("once.script"), searchScript(kWords[1], 1))));
  EXPECT_EQ(next.code, 0) << next.out.toStdString() << next.err.toStdString();
  EXPECT_FALSE(next.out.contains(kInUse)) << "a dead holder keeps nobody out: " << next.out.toStdString();
  EXPECT_EQ(sessionFolders(), QStringList()) << "the killed session's folder is removed at the next start";
  EXPECT_EQ(sessionSchemas(), QStringList()) << "the killed session's schema is dropped at the next start";
}

TEST_F(PrivateFolderTest, AFolderAnotherMachineNamesAsItsHolderIsNotTakenOver) {
  // On a network folder whose locks stay on each machine, the lock of a session on
  // another machine is not seen here: the name it left is.
  ASSERT_TRUE(QDir().mkpath(privDir()));
  QFile lockFile(QDir(privDir()).filePath(QStringLiteral("Holder.lock")));
  ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
  lockFile.write("ann\nother-desk\n4711\n");
  lockFile.close();
  const Run result = finish(startDrive(scriptFile(QStringLiteral("once.script"), searchScript(kWords[0], 1))));
  EXPECT_EQ(result.code, 0) << result.err.toStdString();
  EXPECT_TRUE(result.out.startsWith(
      QStringLiteral("status The private folder %1 is in use by ann on other-desk (process 4711); ").arg(privDir())))
      << result.out.toStdString();
  ASSERT_TRUE(lockFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(lockFile.readAll(), QByteArray("ann\nother-desk\n4711\n")) << "the other machine's name stays";
  EXPECT_EQ(sessionFolders(), QStringList());
}

TEST_F(PrivateFolderTest, AnotherSessionsHitsAreNotExportedAndTheRefusalNamesItsHolder) {
  QProcess* holder = startDrive(scriptFile(QStringLiteral("long.script"), searchScript(kWords[0], 2000)));
  ASSERT_TRUE(waitUntilHolding(holder));
  const QString output = temp_.filePath(QStringLiteral("hits.csv"));
  const Run refused = run({QStringLiteral("export"), output, QStringLiteral("--ids-from-hits"),
                           QStringLiteral("--workdir"), workDir_, QStringLiteral("--privdir"), privDir()});
  EXPECT_EQ(refused.code, 1) << refused.out.toStdString();
  const QString holderName =
      QStringLiteral(" on %1 (process %2)").arg(QSysInfo::machineHostName()).arg(holder->processId());
  EXPECT_TRUE(refused.err.contains(kInUse) && refused.err.contains(holderName) &&
              refused.err.contains(QStringLiteral("--privdir")))
      << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(output)) << "nothing is written";
  ::kill(pid_t(holder->processId()), SIGKILL);
  ASSERT_TRUE(holder->waitForFinished(10000));
  // Once the holder is gone, nobody holds the folder: its hits are the last search's.
  const Run exported = run({QStringLiteral("export"), output, QStringLiteral("--ids-from-hits"),
                            QStringLiteral("--workdir"), workDir_, QStringLiteral("--privdir"), privDir()});
  EXPECT_FALSE(exported.err.contains(kInUse)) << exported.err.toStdString();
}

}  // namespace
