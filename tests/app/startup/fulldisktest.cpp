// A catalogue, an export and a backup on a disk that is full, on a real small file
// system (a tmpfs mounted for the test): start-up, a CSV or XLSX export and a backup
// each say "The disk holding F is full", never that a table is damaged, and leave
// nothing at the destination. Mounting needs root; elsewhere the test says so and
// the fault seam's tests (tests/host/tables/tablefaulttest.cpp) cover the messages.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace {

struct CommandRun {
  int status = -1;
  QString output;
};

CommandRun quennet(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(QUENNET_EXE), arguments);
  process.waitForFinished(120000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

bool onServerStore() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (onServerStore()) GTEST_SKIP() << "the folder store's files and the private folder on a full disk";
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    disk_ = root_.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk_));
    if (::mount("tmpfs", QFile::encodeName(disk_).constData(), "tmpfs", 0, "size=16m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted_ = true;
    home_ = root_.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home_));
  }
  void TearDown() override {
    if (mounted_) ::umount2(QFile::encodeName(disk_).constData(), MNT_DETACH);
  }
  // A demo catalogue and a private folder used once (their work tables made).
  void makeCatalogue(const QString& folder) {
    const CommandRun made = quennet(
        {QStringLiteral("init"), folder + QStringLiteral("/cat"), QStringLiteral("--demo"), QStringLiteral("500")});
    ASSERT_EQ(made.status, 0) << made.output.toStdString();
    const CommandRun used = drive(folder);
    ASSERT_EQ(used.status, 0) << used.output.toStdString();
  }
  CommandRun drive(const QString& folder) {
    QFile script(root_.filePath(QStringLiteral("open.script")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("open XavDesk.FDL\n");
    script.close();
    return quennet({QStringLiteral("drive"), script.fileName(), QStringLiteral("--workdir"),
                    folder + QStringLiteral("/cat"), QStringLiteral("--privdir"), folder + QStringLiteral("/priv")});
  }
  // Writes into the disk until it takes no more.
  void fillDisk() {
    QFile filler(disk_ + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 16, '\0');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    QFile last(disk_ + QStringLiteral("/filler2"));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    while (last.write("x", 1) == 1 && last.flush()) {
    }
  }
  void expectFull(const CommandRun& run, const QString& folder) const {
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("The disk holding %1").arg(folder))) << run.output.toStdString();
    for (const char* wrong : {"damaged", "Unknown error", "rollback", "is not a table"})
      EXPECT_FALSE(run.output.contains(QLatin1String(wrong))) << run.output.toStdString();
  }

  QTemporaryDir root_;
  QString disk_, home_;
  bool mounted_ = false;
};

TEST_F(FullDiskTest, StartUpOnAFullDiskSaysSoAndCallsNoTableDamaged) {
  makeCatalogue(disk_);
  fillDisk();
  const CommandRun run = drive(disk_);
  EXPECT_TRUE(run.output.contains(QStringLiteral("The disk holding %1/cat is full").arg(disk_)))
      << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QStringLiteral("damaged"))) << run.output.toStdString();
}

TEST_F(FullDiskTest, AnExportOrBackupOntoAFullDiskSaysSoAndLeavesNothing) {
  makeCatalogue(home_);
  fillDisk();
  const QStringList folders = {QStringLiteral("--workdir"), home_ + QStringLiteral("/cat"), QStringLiteral("--privdir"),
                               home_ + QStringLiteral("/priv")};
  for (const QString& name : {QStringLiteral("out.csv"), QStringLiteral("out.xlsx")}) {
    SCOPED_TRACE(name.toStdString());
    const CommandRun run = quennet(QStringList{QStringLiteral("export"), disk_ + QLatin1Char('/') + name} + folders);
    expectFull(run, disk_);
  }
  for (const QString& name : {QStringLiteral("backup"), QStringLiteral("backup.zip")}) {
    SCOPED_TRACE(name.toStdString());
    const CommandRun run =
        quennet(QStringList{QStringLiteral("backup"), disk_ + QLatin1Char('/') + name} + folders.mid(0, 2));
    expectFull(run, disk_);
  }
  QStringList left = QDir(disk_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  left.removeAll(QStringLiteral("filler"));
  left.removeAll(QStringLiteral("filler2"));
  EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
