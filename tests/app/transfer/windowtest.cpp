// The window's File > Export..., Import Documents... and Back Up Catalogue... on a
// real main window (offscreen) with the record form open: the export writes what the
// form's view shows, the import dialog offers Import only after a check that lets
// the file in, and a long run shows a progress bar that can be cancelled.

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>

#include "app/importdialog.h"
#include "app/mainwindow.h"
#include "app/modules.h"
#include "app/transfermenu.h"
#include "app/transferprogress.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

// Adds a main window to the catalogue, which holds the three awkward documents with IDs 1, 2 and 7
// when a test starts. The tests call the menu's and the dialog's methods directly, so no file
// chooser has to be answered.
class WindowTest : public TransferTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "transfer_window_test";
    static char* argv[] = {name, nullptr};
    // Must exist before the base's SetUpTestSuite() runs: that one then finds an application and
    // does not make a QCoreApplication, which cannot serve widgets. Being static, it outlives
    // every window of the suite.
    static QApplication application(argc, argv);
    registerModules();
    TransferTest::SetUpTestSuite();
  }
  void SetUp() override {
    TransferTest::SetUp();
    // A skip or a fatal failure in the base's SetUp() returns only from that function, so it has
    // to be checked here before the catalogue is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Set before the window is made, so that messages go to the sink from the start.
    host::setMessageSink(&sink_);
    addDocuments(awkwardDocuments());
    window_ = std::make_unique<MainWindow>();
    menu_ = window_->findChild<TransferMenu*>();
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    // The form closes first, then the window, and the base comes last because it may drop the
    // schemas they read from. The sink is a member of this test, so it must be unset before the
    // test object goes.
    desk_.close();
    window_.reset();
    host::setMessageSink(nullptr);
    TransferTest::TearDown();
  }
  QStringList exportedIds(const QString& file) {
    QStringList ids;
    const QJsonArray rows = readBack(QStringLiteral("csv"), file).value(QStringLiteral("rows")).toArray();
    // Row 0 is the header, so the IDs start at row 1.
    for (int i = 1; i < rows.size(); ++i) ids << rows[i].toArray()[0].toString();
    return ids;
  }

  host::RecordingSink sink_;
  std::unique_ptr<MainWindow> window_;
  // Belongs to the window and is valid only as long as window_ is.
  TransferMenu* menu_ = nullptr;
  host::FormHandle desk_;
};

TEST_F(WindowTest, TheFileMenuHoldsTheEntriesBeforeExit) {
  QMenu* file = nullptr;
  for (QMenu* menu : window_->menuBar()->findChildren<QMenu*>())
    if (menu->title() == QLatin1String("&File")) file = menu;
  ASSERT_NE(file, nullptr);
  QStringList texts;
  for (QAction* action : file->actions()) texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
  // Five entries from Export... on, so anything slipped in between these and Exit makes the
  // comparison fail.
  EXPECT_EQ(texts.mid(texts.indexOf(QStringLiteral("&Export...")), 5),
            (QStringList{"&Export...", "&Import Documents...", "&Back Up Catalogue...", "--", "E&xit"}));
}

TEST_F(WindowTest, ExportWritesWhatTheRecordFormShows) {
  const QString file = path(QStringLiteral("view.csv"));
  QString message;
  // Without the record form: the whole catalogue.
  ASSERT_TRUE(menu_->exportView(file, &message)) << message.toStdString();
  EXPECT_EQ(exportedIds(file), (QStringList{"1", "2", "7"}));

  // The record form narrowed to two documents, as Find leaves it.
  ASSERT_TRUE(desk_.open(QStringLiteral("XavDesk.FDL")));
  host::tCursor hits;
  // The filter names 7 before 2, yet the export below gives 2 before 7: the order is that of the
  // table, not of the search.
  ASSERT_TRUE(hits.open(QStringLiteral("TAVOMAIN.DB")) &&
              hits.setGenFilter({{QStringLiteral("ID"), QStringLiteral("7 OR 2")}}));
  // Hands the cursor's narrowed view to the form. The export takes its rows from there, so this is
  // what limits it to two documents.
  ASSERT_TRUE(desk_.form()->dmResync(QStringLiteral("TavoMain"), hits));
  ASSERT_TRUE(menu_->exportView(file, &message)) << message.toStdString();
  EXPECT_EQ(exportedIds(file), (QStringList{"2", "7"}));
  EXPECT_TRUE(message.startsWith(QStringLiteral("Exported 2 documents found by the last search to\n")))
      << message.toStdString();

  // After Reset the form shows every document again, and so does the export.
  host::tCursor all;
  // A cursor without a filter stands for the whole table and replaces the narrowed view.
  ASSERT_TRUE(all.open(QStringLiteral("TAVOMAIN.DB")) && desk_.form()->dmResync(QStringLiteral("TavoMain"), all));
  ASSERT_TRUE(menu_->exportView(file, &message));
  EXPECT_EQ(exportedIds(file), (QStringList{"1", "2", "7"}));
}

TEST_F(WindowTest, TheImportDialogOffersImportOnlyAfterACheckThatLetsTheFileIn) {
  QFile csv(path(QStringLiteral("in.csv")));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("Title,DateYear,Keywords\r\nGood,1990,LUPUS\r\nBad,19x0,\r\nAlso good,,NEW WORD\r\n");
  csv.close();
  ImportDialog dialog(window_.get());
  dialog.setFile(csv.fileName());
  EXPECT_FALSE(dialog.canImport());
  EXPECT_FALSE(dialog.importFile());

  EXPECT_FALSE(dialog.check());
  EXPECT_FALSE(dialog.canImport());
  EXPECT_TRUE(dialog.reportText().startsWith(
      QStringLiteral("row 3, column 2 (DateYear): DateYear: \"19x0\" is not a whole number\n")))
      << dialog.reportText().toStdString();
  EXPECT_TRUE(dialog.reportText().contains(
      QStringLiteral("Tick \"Add the values the lookup lists do not hold\" to add them.")));

  dialog.setSkipBad(true);
  dialog.setAddToLists(true);
  ASSERT_TRUE(dialog.check());
  EXPECT_TRUE(dialog.canImport());
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")).size(), 3);  // a check writes nothing

  dialog.setFile(csv.fileName() + QStringLiteral(" "));  // any change asks for a new check
  EXPECT_FALSE(dialog.canImport());
  dialog.setFile(csv.fileName());
  ASSERT_TRUE(dialog.check());
  ASSERT_TRUE(dialog.importFile()) << dialog.reportText().toStdString();
  EXPECT_FALSE(dialog.canImport());
  EXPECT_TRUE(dialog.reportText().contains(QStringLiteral("Imported 2 documents.")));
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")).size(), 5);
  EXPECT_TRUE(tableLines(QStringLiteral("KEYWORDS.DB")).contains(QStringLiteral("NEW WORD")));
}

// The dialog's report names what to choose in the dialog's own words, never the
// command line's options, and its date setting reads days before months.
TEST_F(WindowTest, TheImportReportSaysWhatToChooseInTheDialogsOwnWords) {
  const QString csv = writeFile(QStringLiteral("dates.csv"), "Title;Date\r\nDay first;15/03/1998\r\nGood;1998\r\n");
  ImportDialog dialog(window_.get());
  dialog.setFile(csv);
  EXPECT_FALSE(dialog.check());
  const QString report = dialog.reportText();
  EXPECT_TRUE(report.contains(QStringLiteral(
      "row 2, column 2 (Date): Date: \"15/03/1998\" has no month 15 read as month/day/year; if the file writes the "
      "day first, choose Dates with slashes: \"day/month/year (15/03/1998)\"")))
      << report.toStdString();
  EXPECT_TRUE(
      report.contains(QStringLiteral("importing only the good rows (\"Import only the good rows; list the "
                                     "refused ones\") would add 1 document.")))
      << report.toStdString();
  EXPECT_FALSE(report.contains(QStringLiteral("--"))) << report.toStdString();

  dialog.setDayFirst(true);
  ASSERT_TRUE(dialog.check()) << dialog.reportText().toStdString();
  ASSERT_TRUE(dialog.importFile()) << dialog.reportText().toStdString();
  EXPECT_TRUE(tableLines(QStringLiteral("TAVOMAIN.DB"))
                  .join(QLatin1Char('\n'))
                  .contains(QStringLiteral("||3|15|1998|Day first|")))
      << tableLines(QStringLiteral("TAVOMAIN.DB")).join(QLatin1Char('\n')).toStdString();

  writeFile(QStringLiteral("dates.csv"), "Title,Notes\r\nA,b\r\n");
  EXPECT_FALSE(dialog.check());
  EXPECT_TRUE(dialog.reportText().startsWith(QStringLiteral(
      "Column 2 \"Notes\" matches no field; name the field in a Mapping file, or map it to \"-\" to leave it out")))
      << dialog.reportText().toStdString();
}

TEST_F(WindowTest, BackUpFromTheWindowSaysWhatItHolds) {
  QString message;
  if (onServerStore()) {
    EXPECT_FALSE(menu_->backUp(path(QStringLiteral("b.zip")), &message));
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Could not back up the catalogue:\nThe catalogue is on a "
                                          "PostgreSQL server")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("back it up with pg_dump"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("No backup was made."))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.zip"))));
    return;
  }
  ASSERT_TRUE(menu_->backUp(path(QStringLiteral("b.zip")), &message)) << message.toStdString();
  EXPECT_TRUE(message.startsWith(QStringLiteral("Backed up 15 tables (3 documents) into\n"))) << message.toStdString();
  EXPECT_FALSE(menu_->backUp(path(QStringLiteral("b.zip")), &message));
  EXPECT_TRUE(message.endsWith(QStringLiteral("No backup was made."))) << message.toStdString();
}

TEST_F(WindowTest, AProgressBarShowsForMoreThanTenThousandRowsAndCancels) {
  // 10000 rows are still too few and 10001 are enough. This temporary is gone at the end of the
  // statement, so the search for the dialog below can find only the second one.
  EXPECT_FALSE(TransferProgress(window_.get(), QStringLiteral("few"), 10000).shown());
  TransferProgress progress(window_.get(), QStringLiteral("many"), 10001);
  ASSERT_TRUE(progress.shown());
  EXPECT_TRUE(progress.update(10, 100));
  auto* bar = window_->findChild<QProgressDialog*>(QStringLiteral("TransferProgress"));
  ASSERT_NE(bar, nullptr);
  // The bar runs to 1000 whatever the number of rows: 10 of 100 is a tenth, so it stands at 100.
  EXPECT_EQ(bar->value(), 100);  // of 1000
  bar->cancel();
  // The result of update() is how a run learns whether to go on; after the cancel it is false,
  // where the same call gave true before.
  EXPECT_FALSE(progress.update(20, 100));
}

}  // namespace
}  // namespace transfer_testing
