// The main menu: its buttons open forms without waiting, Edit Item fails quietly
// without the record form, and Done closes the menu and ends the application after
// the open forms have closed and posted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/mainwindow.h"
#include "app/modules.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/forms/tableframe.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "records/recordsmodule.h"
#include "servercatalogue.h"

namespace {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    host::Session::current().setWorkDir(dir_.path());
    host::Session::current().setPrivDir(dir_.filePath(QStringLiteral("private")));
    if (qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server")) {
      // The same on a catalogue on the test server.
      if (!host::testing::ServerCatalogue::serverRuns()) GTEST_SKIP() << "No test server: scripts/test starts one";
      host::Status why;
      ASSERT_TRUE(server_.open(&why)) << why.message().toStdString();
    }
    // The catalogue's tables, empty: the editors the menu opens find what they show.
    for (const records::TableDefinition& table : records::catalogueTables())
      ASSERT_TRUE(host::Table(table.fileName).create(table.structure));
    host::setMessageSink(&sink_);
    registerModules();
    window_.setQuitHandler([this] { ++quits_; });
    window_.show();
    ASSERT_TRUE(menu_.open(QStringLiteral("XAV.FDL")));
  }
  void TearDown() override {
    host::closeAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host::setMessageSink(nullptr);
  }
  void push(host::Form* form, const QString& caption) {
    for (QPushButton* button : form->page()->findChildren<QPushButton*>()) {
      if (button->text() == caption) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
  }
  QStringList openFiles() const {
    QStringList files;
    for (host::Form* form : host::openForms()) files.append(form->fileName());
    return files;
  }

  host::testing::ServerCatalogue server_;  // open only on the server store; outlives the forms
  QTemporaryDir dir_;
  host::RecordingSink sink_;
  MainWindow window_;
  host::FormHandle menu_;
  int quits_ = 0;
};

TEST_F(MenuTest, DoneClosesTheMenuThenEndsTheApplicationAfterTheEditorsPost) {
  push(menu_.form(), QStringLiteral("Edit Types"));
  ASSERT_EQ(openFiles(), QStringList({QStringLiteral("XAV.FDL"), QStringLiteral("KindList.FDL")}));
  host::Form* editor = host::openForms().last();
  auto* frame = qobject_cast<host::TableFrame*>(editor->object(QStringLiteral("ITEMTYPE")).widget());
  ASSERT_NE(frame, nullptr);
  QString reason;
  ASSERT_TRUE(frame->typeIntoCell(0, 0, QStringLiteral("services"), &reason)) << reason.toStdString();
  push(menu_.form(), QStringLiteral("Done"));
  EXPECT_TRUE(openFiles().isEmpty());
  EXPECT_EQ(quits_, 1);
  host::tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("ITEMTYPE.DB")));
  EXPECT_EQ(cursor.nRecords(), 1);
  EXPECT_EQ(cursor.fieldValue(QStringLiteral("ItemType")).toString(), QStringLiteral("SERVICES"));
}

TEST_F(MenuTest, ButtonsOpenTheirFormsWithoutWaitingAndAMissingFormChangesNothing) {
  host::FormRegistry::instance().unregister(QStringLiteral("XavDesk.FDL"));
  push(menu_.form(), QStringLiteral("Edit Item"));
  registerRecordsModule();
  EXPECT_EQ(openFiles(), QStringList({QStringLiteral("XAV.FDL")}));
  push(menu_.form(), QStringLiteral("Edit Keywords"));
  push(menu_.form(), QStringLiteral("Edit Manuf."));
  push(menu_.form(), QStringLiteral("Edit Manuf."));  // the open editor comes forward
  EXPECT_EQ(openFiles(),
            QStringList({QStringLiteral("XAV.FDL"), QStringLiteral("KeywEdit.FDL"), QStringLiteral("Makers.FDL")}));
  EXPECT_TRUE(menu_.form()->runtime() != nullptr);
  EXPECT_TRUE(sink_.entries().isEmpty());
}

}  // namespace
