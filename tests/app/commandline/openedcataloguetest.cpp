// A catalogue opened from a file manager (`quennet FILE`): its main table file or its
// folder becomes the window's --workdir; anything else stays as typed, to be run as a
// command or refused as one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/openedcatalogue.h"

namespace {

TEST(OpenedCatalogueTest, MainTableFileOrFolderOpensTheCatalogueAndNothingElseChanges) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString catalogue = root.filePath(QStringLiteral("catalogue"));
  const QString lowerCase = root.filePath(QStringLiteral("lower"));
  const QString other = root.filePath(QStringLiteral("other"));
  for (const QString& folder : {catalogue, lowerCase, other}) ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& file : {catalogue + QStringLiteral("/TAVOMAIN.DB"), lowerCase + QStringLiteral("/tavomain.db"),
                              other + QStringLiteral("/TAVOKEYS.DB")}) {
    QFile table(file);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  }
  const QStringList opensCatalogue = {QStringLiteral("--workdir"), catalogue};
  struct {
    QStringList given;
    QStringList expected;
  } cases[] = {
      {{catalogue + QStringLiteral("/TAVOMAIN.DB")}, opensCatalogue},
      {{catalogue}, opensCatalogue},
      {{catalogue + QStringLiteral("/")}, opensCatalogue},
      {{lowerCase + QStringLiteral("/tavomain.db")}, {QStringLiteral("--workdir"), lowerCase}},
      // Another table of a catalogue, a folder without a catalogue, a path that is not there.
      {{other + QStringLiteral("/TAVOKEYS.DB")}, {other + QStringLiteral("/TAVOKEYS.DB")}},
      {{other}, {other}},
      {{root.filePath(QStringLiteral("gone/TAVOMAIN.DB"))}, {root.filePath(QStringLiteral("gone/TAVOMAIN.DB"))}},
      // Commands, options and longer command lines are never read as a catalogue.
      {{QStringLiteral("init")}, {QStringLiteral("init")}},
      {{QStringLiteral("--version")}, {QStringLiteral("--version")}},
      {{QStringLiteral("--privdir"), other, catalogue},
       {QStringLiteral("--privdir"), other, QStringLiteral("--workdir"), catalogue}},
      {{QStringLiteral("--privdir=") + other, catalogue},
       {QStringLiteral("--privdir=") + other, QStringLiteral("--workdir"), catalogue}},
      {{QStringLiteral("--privdir"), catalogue}, {QStringLiteral("--privdir"), catalogue}},
      {{catalogue, catalogue}, {catalogue, catalogue}},
      {{QStringLiteral("init"), catalogue}, {QStringLiteral("init"), catalogue}},
      {{}, {}},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(openedCatalogueArguments(given), expected) << given.join(QLatin1Char(' ')).toStdString();
  }
}

// The program itself reads the catalogue's file as the window's --workdir: without a
// display the window is refused with the command line it would have run.
TEST(OpenedCatalogueTest, ProgramStartedOnTheMainTableFileOpensItsFolder) {
  QTemporaryDir catalogue;
  ASSERT_TRUE(catalogue.isValid());
  QFile table(catalogue.filePath(QStringLiteral("TAVOMAIN.DB")));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    environment.remove(QString::fromLatin1(variable));
  }
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUENNET_EXE), {table.fileName()});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("xvfb-run -a quennet --workdir ") + catalogue.path() + QLatin1Char('\n')))
      << err.toStdString();
}

}  // namespace
