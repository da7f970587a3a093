// The window's print setting: where prints go, kept for the next session.

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include "app/mainwindow.h"
#include "app/printsettings.h"
#include "host/reports/report.h"

namespace {

class PrintSettingTest : public ::testing::Test {
 protected:
  // Clears both the kept setting and the one in use, also after a failed assertion, so that no
  // later test starts with a folder.
  void TearDown() override {
    printsettings::savePdfDirectory(QString());
    host::setPrintToPdfDirectory(QString());
  }
};

TEST_F(PrintSettingTest, AFolderChosenInTheWindowTakesThePrintsAndIsKeptForTheNextSession) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    // The first window lives only in this block, so the setting is read back after it is gone.
    MainWindow window;
    auto* action = window.findChild<QAction*>(QStringLiteral("PrintToPdf"));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isChecked());

    window.setPdfFolder(folder.path());
    EXPECT_EQ(host::printToPdfDirectory(), folder.path());
    EXPECT_TRUE(action->isChecked());
  }
  EXPECT_EQ(printsettings::savedPdfDirectory(), folder.path());

  // A new window (the next session) starts with the kept folder ticked.
  host::setPrintToPdfDirectory(printsettings::savedPdfDirectory());
  // The host's folder is set before the window is made, because the tick is expected without any
  // further call.
  MainWindow next;
  EXPECT_TRUE(next.findChild<QAction*>(QStringLiteral("PrintToPdf"))->isChecked());

  // An empty path turns printing to a folder off, in use and in the kept setting alike.
  next.setPdfFolder(QString());
  EXPECT_TRUE(host::printToPdfDirectory().isEmpty());
  EXPECT_TRUE(printsettings::savedPdfDirectory().isEmpty());
  EXPECT_FALSE(next.findChild<QAction*>(QStringLiteral("PrintToPdf"))->isChecked());
}

}  // namespace
