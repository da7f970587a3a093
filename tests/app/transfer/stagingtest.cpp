// The staging that a backup or an XLSX export killed part-way leaves beside its
// destination: the next backup or export to the same place removes the staging of a
// process of this machine that no longer runs and says so, and leaves alone (saying
// so) that of a live process or of another machine.

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include "deadprocess.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

struct CommandRun {
  int status = -1;
  QString out;
};

using host::testing::deadProcessId;

class StagingTest : public TransferTest {
 protected:
  QStringList commandFor(const QString& destination) const {
    if (!destination.endsWith(QStringLiteral(".xlsx")))
      return {QStringLiteral("backup"), destination, QStringLiteral("--workdir"), catalogue_};
    return {QStringLiteral("export"),    destination, QStringLiteral("--workdir"), catalogue_,
            QStringLiteral("--privdir"), privDir()};
  }
  CommandRun quennet(const QStringList& arguments) const {
    QProcess process;
    process.start(QStringLiteral(QUENNET_EXE), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
  }
  // Makes a staging file or folder (with a file in it) at name.
  void stage(const QString& name, bool folder) {
    QString file = path(name);
    if (folder) {
      ASSERT_TRUE(QDir().mkpath(file));
      file += QStringLiteral("/TAVOMAIN.DB");
    }
    QFile staged(file);
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.write("a part of a backup or workbook");
  }
};

struct StagingCase {
  const char* name;
  const char* destination;
  const char* what;  // as the notes name the operation
  bool folder;       // the staging's main kind is a folder (a backup's), else a file
  const char* zip;   // a second kind beside it: the archive of a .zip backup ("" none)
};

void PrintTo(const StagingCase& c, std::ostream* os) { *os << c.name; }

class StagingCases : public StagingTest, public ::testing::WithParamInterface<StagingCase> {};

TEST_P(StagingCases, DeadStagingGoesAtTheNextRunAndLiveOrForeignStagingStays) {
  const StagingCase& c = GetParam();
  if (c.folder && onServerStore()) GTEST_SKIP() << "a backup of a catalogue folder's files";
  const QString host = QSysInfo::machineHostName();
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]+$")).match(host).hasMatch()) << host.toStdString();
  const QString dead = QString::number(deadProcessId());
  QProcess running;
  running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(running.waitForStarted());
  const QString alive = QString::number(running.processId());
  const QString base = QString::fromLatin1(c.destination);

  const QStringList gone = {base + ".part-" + host + "-" + dead, base + ".part-" + dead};
  const QStringList kept = {base + ".part-" + host + "-" + alive, base + ".part-elsewhere.example-" + dead};
  for (const QString& name : gone + kept) stage(name, c.folder);
  QStringList goneToo, keptToo;
  if (*c.zip) {
    goneToo << base + ".part-" + host + "-" + dead + c.zip;
    keptToo << base + ".part-" + host + "-" + alive + c.zip;
    for (const QString& name : goneToo + keptToo) stage(name, false);
  }
  // Not the operation's own kind: a file where a backup stages a folder, another name.
  const QStringList others = {c.folder ? base + ".part-" + host + "-" + dead + "x" : base + ".parts-" + dead,
                              "other" + base + ".part-" + host + "-" + dead};
  for (const QString& name : others) stage(name, false);

  const CommandRun run = quennet(commandFor(path(base)));
  ASSERT_EQ(run.status, 0) << run.out.toStdString();
  EXPECT_TRUE(QFileInfo::exists(path(base)));
  for (const QString& name : gone + goneToo) {
    EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Removed %1, left by %2 that stopped part-way")
                                     .arg(QDir::toNativeSeparators(path(name)), QLatin1String(c.what))))
        << run.out.toStdString();
  }
  for (const QString& name : kept + keptToo + others) EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Left %1 alone: %2 in process %3 is still making it")
                                   .arg(QDir::toNativeSeparators(path(kept[0])), QLatin1String(c.what), alive)))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Left %1 alone: it belongs to %2 on elsewhere.example")
                                   .arg(QDir::toNativeSeparators(path(kept[1])), QLatin1String(c.what))))
      << run.out.toStdString();
  running.kill();
  running.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Kinds, StagingCases,
                         ::testing::Values(StagingCase{"BackupFolder", "backup", "a backup", true, ""},
                                           StagingCase{"BackupZip", "backup.zip", "a backup", true, ".zip"},
                                           StagingCase{"XlsxExport", "out.xlsx", "an export", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A real backup or export killed while it stages: the next one to the same place
// removes what the killed one left.
TEST_F(StagingTest, WhatAKilledBackupOrExportLeftGoesAtTheNextOne) {
  addNumberedDocuments(100000);
  for (const QString& destination :
       {QStringLiteral("backup"), QStringLiteral("backup.zip"), QStringLiteral("out.xlsx")}) {
    if (!destination.endsWith(QStringLiteral(".xlsx")) && onServerStore()) continue;
    SCOPED_TRACE(destination.toStdString());
    QString left;
    for (int attempt = 0; attempt < 5 && left.isEmpty(); ++attempt) {
      QProcess process;
      process.start(QStringLiteral(QUENNET_EXE), commandFor(path(destination)));
      ASSERT_TRUE(process.waitForStarted());
      QElapsedTimer clock;
      clock.start();
      while (left.isEmpty() && !process.waitForFinished(0) && clock.elapsed() < 60000) {
        const QStringList staged =
            QDir(path(QString()))
                .entryList({destination + QStringLiteral(".part-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
        if (!staged.isEmpty()) {
          ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
          left = staged.first();
        }
        QThread::usleep(100);
      }
      process.waitForFinished();
      if (process.exitStatus() == QProcess::NormalExit) {
        left.clear();
        QFile::remove(path(destination));
        QDir(path(destination)).removeRecursively();
      }
    }
    ASSERT_FALSE(left.isEmpty()) << "no kill caught the staging";
    ASSERT_TRUE(QFileInfo::exists(path(left)));
    const CommandRun run = quennet(commandFor(path(destination)));
    ASSERT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Removed %1, left by").arg(QDir::toNativeSeparators(path(left)))))
        << run.out.toStdString();
    const QStringList after =
        QDir(path(QString()))
            .entryList({destination + QStringLiteral(".part-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(after.isEmpty()) << after.join(QStringLiteral(", ")).toStdString();
  }
}

}  // namespace
}  // namespace transfer_testing
