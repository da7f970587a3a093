// Quennet installed as a user installs it, from the build folder of this run:
// `cmake --install` into a temporary prefix puts the program, its desktop entry,
// file type, icon and the guide in their places, and the installed program runs
// from another folder with nothing of the clone. The Debian package CPack makes
// declares the libraries the program needs, and unpacked into a clean folder it
// holds the same files. Nothing is installed into the system.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/processrun.h"

namespace {

using host::testing::ProcessRun;

ProcessRun runProgram(const QString& program, const QStringList& arguments, const QString& folder = {}) {
  return host::testing::runProcess(program, arguments, {folder, {}, {}, 120000});
}

// Every file below root, by its path from root, in order.
QStringList filesBelow(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
  files.sort();
  return files;
}

QStringList screenshotsOfTheGuide() {
  QStringList names = QDir(QStringLiteral(QUENNET_SOURCE_DIR "/docs/screens")).entryList({QStringLiteral("*.png")});
  for (QString& name : names) name = QStringLiteral("share/doc/quennet/screens/") + name;
  return names;
}

// The installed program under prefix: its version line, and a demo catalogue made
// by it in a folder of its own, started from yet another folder, with a private
// folder prepared on it.
void expectInstalledProgramRuns(const QString& prefix) {
  const QString program = prefix + QStringLiteral("/bin/quennet");
  const ProcessRun version = runProgram(program, {QStringLiteral("--version")});
  EXPECT_EQ(version.status, 0) << version.err.toStdString();
  EXPECT_EQ(version.out.toStdString(), std::string("quennet " QUENNET_VERSION " (Qt ") + qVersion() + ")\n");
  QTemporaryDir elsewhere;
  const QString catalogue = elsewhere.filePath(QStringLiteral("catalogue"));
  const QString start = elsewhere.filePath(QStringLiteral("start"));
  ASSERT_TRUE(QDir().mkpath(start));
  const ProcessRun init =
      runProgram(program, {QStringLiteral("init"), catalogue, QStringLiteral("--demo"), QStringLiteral("5")}, start);
  EXPECT_EQ(init.status, 0) << init.out.toStdString() << init.err.toStdString();
  for (const char* table : {"TAVOMAIN.DB", "MANULIST.DB", "KEYWORDS.DB", "ITEMTYPE.DB", "OneRecrd.RDL"}) {
    EXPECT_TRUE(QFileInfo::exists(QDir(catalogue).filePath(QString::fromLatin1(table)))) << table;
  }
  // The work tables of a private folder, made as scripts/start makes them.
  const ProcessRun prepare =
      runProgram(program,
                 {QStringLiteral("--workdir"), catalogue, QStringLiteral("--privdir"),
                  elsewhere.filePath(QStringLiteral("private")), QStringLiteral("run"), QStringLiteral("WORKPREP")},
                 start);
  EXPECT_EQ(prepare.status, 0) << prepare.out.toStdString() << prepare.err.toStdString();
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    prefix_ = folder_.filePath(QStringLiteral("usr"));
    const ProcessRun install = runProgram(
        QStringLiteral(CMAKE_EXE),
        {QStringLiteral("--install"), QStringLiteral(QUENNET_BINARY_DIR), QStringLiteral("--prefix"), prefix_});
    ASSERT_EQ(install.status, 0) << install.out.toStdString() << install.err.toStdString();
  }

  QTemporaryDir folder_;
  QString prefix_;
};

TEST_F(InstallTest, InstallPutsEachFileInItsFreedesktopPlaceAndTheProgramRunsFromAnyFolder) {
  const QStringList installed = filesBelow(prefix_);
  QStringList expected = {
      QStringLiteral("bin/quennet"),
      QStringLiteral("share/applications/quennet.desktop"),
      QStringLiteral("share/icons/hicolor/scalable/apps/quennet.svg"),
      QStringLiteral("share/icons/hicolor/256x256/apps/quennet.png"),
      QStringLiteral("share/mime/packages/quennet.xml"),
      QStringLiteral("share/doc/quennet/guide.md"),
      QStringLiteral("share/doc/quennet/driver.md"),
  };
  expected += screenshotsOfTheGuide();
  ASSERT_FALSE(screenshotsOfTheGuide().isEmpty());
  for (const QString& file : expected) EXPECT_TRUE(installed.contains(file)) << file.toStdString();
  EXPECT_TRUE(QFileInfo(prefix_ + QStringLiteral("/bin/quennet")).isExecutable());

  // The desktop entry starts the installed program by its name and opens the file
  // type the package declares.
  QSettings entry(prefix_ + QStringLiteral("/share/applications/quennet.desktop"), QSettings::IniFormat);
  entry.beginGroup(QStringLiteral("Desktop Entry"));
  EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("quennet %f"));
  EXPECT_EQ(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("quennet"));
  QFile types(prefix_ + QStringLiteral("/share/mime/packages/quennet.xml"));
  ASSERT_TRUE(types.open(QIODevice::ReadOnly));
  const QString declared = QString::fromUtf8(types.readAll());
  const QString opened = entry.value(QStringLiteral("MimeType")).toString();
  ASSERT_FALSE(opened.isEmpty());
  for (const QString& type : opened.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    EXPECT_TRUE(declared.contains(QStringLiteral("type=\"%1\"").arg(type))) << type.toStdString();
  }
  EXPECT_TRUE(declared.contains(QStringLiteral("pattern=\"TAVOMAIN.DB\"")));

  expectInstalledProgramRuns(prefix_);
}

TEST_F(InstallTest, PackageDeclaresItsDependenciesAndUnpacksToTheInstalledFiles) {
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      GTEST_SKIP() << tool << " is not installed (Debian packages dpkg and dpkg-dev): no Debian package is made";
    }
  }
  const QString packages = folder_.filePath(QStringLiteral("packages"));
  const ProcessRun cpack =
      runProgram(QStringLiteral(CPACK_EXE),
                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                  QStringLiteral(QUENNET_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), packages});
  ASSERT_EQ(cpack.status, 0) << cpack.out.toStdString() << cpack.err.toStdString();
  const QStringList made = QDir(packages).entryList({QStringLiteral("quennet_" QUENNET_VERSION "_*.deb")});
  ASSERT_EQ(made.size(), 1) << cpack.out.toStdString();
  const QString package = QDir(packages).filePath(made.first());

  const ProcessRun info = runProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), package});
  ASSERT_EQ(info.status, 0) << info.err.toStdString();
  EXPECT_TRUE(info.out.contains(QStringLiteral(" Package: quennet\n"))) << info.out.toStdString();
  const QRegularExpressionMatch depends = QRegularExpression(QStringLiteral("\n Depends: ([^\n]*)")).match(info.out);
  ASSERT_TRUE(depends.hasMatch()) << info.out.toStdString();
  // The libraries the program links, found by dpkg-shlibdeps, and the platform
  // plugins Qt loads to open a window.
  for (const char* dependency : {"libqt6core6", "libqt6widgets6", "libqt6printsupport6", "libsqlite3-0", "libpq5",
                                 "libxlsxwriter", "libminizip1", "libc6", "qt6-qpa-plugins"}) {
    EXPECT_TRUE(depends.captured(1).contains(QString::fromLatin1(dependency)))
        << dependency << " missing from: " << depends.captured(1).toStdString();
  }

  const QString root = folder_.filePath(QStringLiteral("root"));
  const ProcessRun unpack = runProgram(QStringLiteral("dpkg"), {QStringLiteral("-x"), package, root});
  ASSERT_EQ(unpack.status, 0) << unpack.err.toStdString();
  EXPECT_EQ(filesBelow(root + QStringLiteral("/usr")), filesBelow(prefix_));
  EXPECT_EQ(filesBelow(root), filesBelow(root + QStringLiteral("/usr"))
                                  .replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral("usr/")));
  expectInstalledProgramRuns(root + QStringLiteral("/usr"));
}

}  // namespace
