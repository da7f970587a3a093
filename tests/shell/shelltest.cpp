// The start-up script and the title form in the host's main window; with
// QUENNET_TEST_STORE=server on a catalogue of the test's own on the test server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolBar>

#include "app/mainwindow.h"
#include "app/modules.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "menu/menumodule.h"
#include "records/catalogue.h"
#include "servercatalogue.h"

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    host::Session::current().setWorkDir(dir_.path());
    host::Session::current().setPrivDir(dir_.filePath(QStringLiteral("private")));
    host::setMessageSink(&sink_);
    registerModules();
    window_.show();
    if (!onServer()) return;
    if (!host::testing::ServerCatalogue::serverRuns())
      GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
    host::Status why;
    ASSERT_TRUE(server_.open(&why)) << why.message().toStdString();
  }
  void TearDown() override {
    host::closeAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host::setMessageSink(nullptr);
    server_.close();
  }
  static bool onServer() { return qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server"); }
  QStringList openFiles() const {
    QStringList files;
    for (host::Form* form : host::openForms()) files.append(form->fileName());
    return files;
  }

  QTemporaryDir dir_;
  host::testing::ServerCatalogue server_;  // open only on the server store
  host::RecordingSink sink_;
  MainWindow window_;
};

TEST_F(ShellTest, KickoffMaximisesHidesTheToolBarAndOpensTheMenu) {
  ASSERT_TRUE(host::runScript(QStringLiteral("kickoff")));
  EXPECT_TRUE(window_.isMaximized());
  EXPECT_TRUE(window_.toolBar()->isHidden());
  EXPECT_EQ(openFiles(), QStringList({QStringLiteral("XAV.FDL")}));
  // Run again on a maximised window with the tool bar hidden: the menu still opens
  // (into a handle of this run's own, so a second window).
  ASSERT_TRUE(host::runScript(QStringLiteral("KICKOFF")));
  EXPECT_TRUE(window_.isMaximized());
  EXPECT_EQ(openFiles().size(), 2);
  EXPECT_TRUE(sink_.entries().isEmpty());
}

TEST_F(ShellTest, KickoffWithoutTheMenuLeavesNoFormOpen) {
  host::FormRegistry::instance().unregister(QStringLiteral("XAV.FDL"));
  ASSERT_TRUE(host::runScript(QStringLiteral("KICKOFF")));
  registerMenuModule();
  EXPECT_TRUE(window_.isMaximized());
  EXPECT_TRUE(window_.toolBar()->isHidden());
  EXPECT_TRUE(openFiles().isEmpty());
  EXPECT_TRUE(window_.formArea()->subWindowList().isEmpty());
  EXPECT_TRUE(sink_.entries().isEmpty());
}

TEST_F(ShellTest, BlankIsAnEmptyGreyWindowTitledAfterTheSearchEngine) {
  host::FormHandle blank;
  ASSERT_TRUE(blank.open(QStringLiteral("Blank.FDL")));
  QMdiSubWindow* window = window_.formArea()->activeSubWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quennet - Search Engine"));
  QWidget* page = blank.form()->page();
  EXPECT_EQ(page->palette().color(QPalette::Window), QColor(192, 192, 192));
  EXPECT_EQ(page->size(), QSize(640, 395));  // 6.67 by 4.11 inches
  EXPECT_TRUE(page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
  ASSERT_TRUE(blank.close());
  EXPECT_TRUE(sink_.entries().isEmpty());  // closing runs no code of its own
}

// WORKPREP copies from a read-only catalogue, and when a copy fails its box adds the
// reason, which names the folder at fault.
TEST_F(ShellTest, WorkprepCopiesFromAReadOnlyCatalogueAndBlamesTheRightFolder) {
  if (onServer()) GTEST_SKIP() << "a case of read-only and removed table files";
  for (const records::TableDefinition& table : records::workTableTemplates())
    ASSERT_TRUE(host::Table(table.fileName).create(table.structure));
  {
    host::tCursor used;  // a template that has been used is a WAL file
    ASSERT_TRUE(used.open(QStringLiteral("SRCHHITS.DB")) && used.empty() && used.close());
  }
  const QString privDir = dir_.filePath(QStringLiteral("private"));
  ASSERT_TRUE(QDir().mkpath(privDir));
  const auto workprep = [this] {
    sink_.clear();
    EXPECT_TRUE(host::runScript(QStringLiteral("WORKPREP")));
    QStringList boxes;
    for (const auto& entry : sink_.entries())
      if (entry.kind == host::RecordingSink::Entry::Box) boxes << entry.title + QStringLiteral(": ") + entry.text;
    return boxes;
  };

  host::TableFaults::setReadOnlyFolder(dir_.path(), true);
  EXPECT_EQ(workprep(), QStringList{QStringLiteral("DONE: Copy Completed!")});
  host::TableFaults::clear();

  host::TableFaults::setReadOnlyFolder(privDir, true);
  QStringList boxes = workprep();
  host::TableFaults::clear();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ERROR: Unable to Copy OneRecrd.DB\nto Private Directory!\n")))
      << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains(privDir)) << boxes[0].toStdString();

  ASSERT_TRUE(QFile::remove(dir_.filePath(QStringLiteral("ONERECRD.DB"))));
  boxes = workprep();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QStringLiteral("ERROR: Unable to Copy OneRecrd.DB\nto Private Directory!\n"
                                     "Table ONERECRD.DB does not exist in ") +
                          QDir::toNativeSeparators(dir_.path()));
}

}  // namespace
