// Find Anywhere in the host's real window (offscreen) over a real catalogue: the
// record form put on exactly the documents found, the ranked list beside it with
// the found words marked, sorting it, a query that does not parse or finds nothing,
// the query named in an export's facts, and the search term report.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "app/findanywhere.h"
#include "app/mainwindow.h"
#include "app/termreportdialog.h"
#include "host/forms/fieldbox.h"
#include "host/forms/fulltextlistwindow.h"
#include "host/searches/searchdigest.h"
#include "host/searches/searchlog.h"
#include "host/searches/searchrunner.h"
#include "host/tables/tcursor.h"
#include "host/transfer/exportfacts.h"
#include "records/catalogue.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

using host::FullTextListModel;

class FindAnywhereTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QList<qint32> ids;
    for (qint32 id = 1; id <= 9; ++id) ids << id;
    catalogue_.addDocuments(ids);
    // "implant" twice in a title ranks above once in a title, which ranks above
    // once in a summary; 2 and 5, of the same length, tie and go by ID.
    setField(7, QStringLiteral("Title"), QStringLiteral("Implant rupture and implant leak"));
    setField(4, QStringLiteral("Title"), QStringLiteral("Implant rupture report"));
    setField(5, QStringLiteral("Summary"), QStringLiteral("Mentions a silicone implant"));
    setField(2, QStringLiteral("Summary"), QStringLiteral("Mentions a silicone implant"));
  }

  void TearDown() override {
    if (handle_.isOpen()) handle_.close();
    window_.reset();
    FormTest::TearDown();
  }

  // Types the query into Find Anywhere's box and presses Enter, as the user does.
  FindAnywhereDialog* findAnywhere(const QString& query) {
    FindAnywhereDialog* dialog = window_->findAnywhere();
    dialog->queryBox()->setText(query);
    QTest::keyClick(dialog->queryBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    return dialog;
  }

  static QList<qint64> listIds(host::FullTextListWindow* list) {
    QList<qint64> ids;
    for (int row = 0; row < list->model()->rowCount(); ++row) ids << list->model()->idAt(row);
    return ids;
  }

  std::unique_ptr<MainWindow> window_;
};

TEST_F(FindAnywhereTest, CtrlShiftFFromTheRecordFormFiltersItToTheHitsAndListsThemByRank) {
  host::Form& desk = openForm();
  // The shortcut reaches the window from a field of the form.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  auto* title = qobject_cast<host::FieldBox*>(desk.object(QStringLiteral("Title")).widget());
  ASSERT_NE(title, nullptr);
  title->editor()->setFocus();
  QTest::keyClick(title->editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  auto* dialog = window_->findChild<FindAnywhereDialog*>();
  ASSERT_NE(dialog, nullptr) << "Ctrl+Shift+F opened no Find Anywhere";
  dialog->queryBox()->setText(QStringLiteral("implant"));
  QTest::keyClick(dialog->queryBox(), Qt::Key_Return);
  QCoreApplication::processEvents();

  host::FullTextListWindow* list = host::FullTextListWindow::openFor(desk);
  ASSERT_NE(list, nullptr) << boxes().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(listIds(list), (QList<qint64>{7, 4, 2, 5}));
  EXPECT_EQ(list->statusText(), "4 documents hold implant");
  // The form shows exactly the hits, on the best of them; its count follows.
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 4);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 7);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();
  // A row of the list moves the form to it.
  ASSERT_TRUE(list->showRowInForm(2));
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 2);

  push(desk, QStringLiteral("Reset"));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 9);
}

TEST_F(FindAnywhereTest, FromNoFormItOpensTheRecordFormOnTheHits) {
  findAnywhere(QStringLiteral("rupture"));
  host::Form* desk = nullptr;
  for (host::Form* form : host::openForms())
    if (form->fileName() == QLatin1String("XavDesk.FDL")) desk = form;
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(number(*desk, QStringLiteral("Number_of_Records")), 2);
  desk->close();
}

// A query that does not parse says where, finds nothing and keeps the view; one
// that finds nothing says so, never as a failure, and keeps the view too.
TEST_F(FindAnywhereTest, AQueryThatDoesNotParseOrFindsNothingSaysSoAndKeepsTheView) {
  host::Form& desk = openForm();
  const struct {
    QString query;
    QString box;
  } cases[] = {
      {QStringLiteral("implant \"rupture"), QStringLiteral("ATTENTION: Unbalanced quote at column 9")},
      {QStringLiteral("zebra"), QStringLiteral("Find Anywhere: No documents hold zebra")},
  };
  for (const auto& run : cases) {
    sink_.clear();
    FindAnywhereDialog* dialog = findAnywhere(run.query);
    EXPECT_EQ(boxes(), QStringList{run.box});
    EXPECT_EQ(host::FullTextListWindow::openFor(desk), nullptr);
    EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 9);
    // The dialog stays for another query.
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(window_->findChild<FindAnywhereDialog*>()->queryBox()->selectedText(), "zebra")
      << "after nothing found the query is selected for another";
  sink_.clear();
  findAnywhere(QStringLiteral("implant \"rupture"));
  EXPECT_EQ(window_->findChild<FindAnywhereDialog*>()->queryBox()->cursorPosition(), 8)
      << "the cursor stands at the column the message names";
}

// An index that cannot be read is a failure, said as one: never "nothing found".
TEST_F(FindAnywhereTest, AnIndexThatCannotBeReadIsAnErrorBoxWithTheReason) {
  if (onServerStore()) GTEST_SKIP() << "the folder store's index file";
  host::Form& desk = openForm();
  const QString index = QDir(catalogue_.workDir()).filePath(QStringLiteral("FULLTEXT.IDX"));
  for (const QString& file : {index, index + QStringLiteral("-wal"), index + QStringLiteral("-shm")})
    QFile::remove(file);
  ASSERT_TRUE(QDir().mkdir(index));  // a folder where the index file belongs
  FindAnywhereDialog* dialog = findAnywhere(QStringLiteral("implant"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: Could Not Search\nthe full-text index!\n")))
      << boxes().first().toStdString();
  EXPECT_TRUE(boxes().first().contains(QStringLiteral("FULLTEXT.IDX"))) << boxes().first().toStdString();
  EXPECT_EQ(host::FullTextListWindow::openFor(desk), nullptr);
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 9);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FindAnywhereTest, ThePassageColumnMarksTheWordsFoundInTheFieldThatHoldsThem) {
  host::Form& desk = openForm();
  findAnywhere(QStringLiteral("silicone OR leak"));
  host::FullTextListWindow* list = host::FullTextListWindow::openFor(desk);
  ASSERT_NE(list, nullptr) << boxes().join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(listIds(list), (QList<qint64>{7, 2, 5}));
  auto passage = [&](int row, int role) {
    return list->model()->data(list->model()->index(row, FullTextListModel::Found), role).toString();
  };
  EXPECT_EQ(passage(0, FullTextListModel::kPassageHtmlRole), "Implant rupture and implant <b>leak</b>");
  EXPECT_EQ(passage(1, FullTextListModel::kPassageHtmlRole), "Mentions a <b>silicone</b> implant");
  EXPECT_EQ(passage(1, Qt::DisplayRole), "Mentions a silicone implant");
  EXPECT_EQ(list->model()->data(list->model()->index(1, FullTextListModel::Title), Qt::DisplayRole), "Title 2");
}

TEST_F(FindAnywhereTest, TheListSortsByRankDateAndIdEachWay) {
  host::Form& desk = openForm();
  findAnywhere(QStringLiteral("implant"));
  host::FullTextListWindow* list = host::FullTextListWindow::openFor(desk);
  ASSERT_NE(list, nullptr);
  // Dates of the fixture: month id % 12 + 1, day id % 28 + 1, year 1990 + id % 10.
  const struct {
    int column;
    Qt::SortOrder order;
    QList<qint64> ids;
  } cases[] = {
      {FullTextListModel::Id, Qt::AscendingOrder, {2, 4, 5, 7}},
      {FullTextListModel::Id, Qt::DescendingOrder, {7, 5, 4, 2}},
      {FullTextListModel::Date, Qt::AscendingOrder, {2, 4, 5, 7}},
      {FullTextListModel::Date, Qt::DescendingOrder, {7, 5, 4, 2}},
      {FullTextListModel::Rank, Qt::AscendingOrder, {7, 4, 2, 5}},
      {FullTextListModel::Rank, Qt::DescendingOrder, {5, 2, 4, 7}},
  };
  for (const auto& sort : cases) {
    list->sortByColumn(sort.column, sort.order);
    EXPECT_EQ(listIds(list), sort.ids) << "column " << sort.column << " order " << sort.order;
  }
  setField(7, QStringLiteral("DateYear"), 1980);
  list->sortByColumn(FullTextListModel::Date, Qt::AscendingOrder);
  EXPECT_EQ(listIds(list), (QList<qint64>{7, 2, 4, 5}));
  EXPECT_EQ(list->model()->data(list->model()->index(0, FullTextListModel::Date), Qt::DisplayRole), "8/8/1980");
}

TEST_F(FindAnywhereTest, TheWindowMenuNamesTheListToBringItBackInFront) {
  host::Form& desk = openForm();
  findAnywhere(QStringLiteral("implant"));
  host::FullTextListWindow* list = host::FullTextListWindow::openFor(desk);
  ASSERT_NE(list, nullptr);
  QMenu* menu = window_->menuBar()->findChild<QMenu*>(QStringLiteral("WindowMenu"));
  emit menu->aboutToShow();  // the menu lists the windows as it opens
  auto* entry = menu->findChild<QAction*>(QStringLiteral("FindAnywhereListEntry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), "Find Anywhere: implant");
  list->hide();
  entry->trigger();
  EXPECT_TRUE(list->isVisible());
}

// Each query run is in the search log with what it found; a saved or logged query
// runs again as if typed into Find Anywhere.
TEST_F(FindAnywhereTest, EachRunIsLoggedAndALoggedQueryRunsAgainAsIfTyped) {
  host::Form& desk = openForm();
  findAnywhere(QStringLiteral("rupture"));
  findAnywhere(QStringLiteral("zebra"));
  QList<host::SearchLogEntry> entries;
  ASSERT_TRUE(host::SearchLog().entries(0, &entries)) << host::SearchLog().lastError().message().toStdString();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].kind, host::SearchKind::Anywhere);
  EXPECT_EQ(entries[0].text, "zebra");
  EXPECT_EQ(entries[0].found, 0);
  EXPECT_EQ(entries[1].text, "rupture");
  EXPECT_EQ(entries[1].found, 2);
  EXPECT_EQ(entries[1].digest, host::searchDigest({4, 7}));

  push(desk, QStringLiteral("Reset"));
  QString failure;
  ASSERT_TRUE(host::SearchRunner::run(host::SearchKind::Anywhere, QStringLiteral("implant"), &failure))
      << failure.toStdString();
  host::FullTextListWindow* list = host::FullTextListWindow::openFor(desk);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(listIds(list), (QList<qint64>{7, 4, 2, 5}));
  EXPECT_EQ(number(desk, QStringLiteral("Number_of_Records")), 4);
}

TEST_F(FindAnywhereTest, AnExportOfTheHitsNamesTheQuery) {
  openForm();
  findAnywhere(QStringLiteral("rupture AND NOT leak"));
  QString facts = host::exportFactsText(host::exportFacts(true, 1));
  EXPECT_TRUE(facts.contains(QStringLiteral("Query typed in Find Anywhere: rupture AND NOT leak\n")))
      << facts.toStdString();
  EXPECT_TRUE(facts.contains(QStringLiteral("Found by the search: 1\n"))) << facts.toStdString();
  EXPECT_FALSE(facts.contains(QStringLiteral("FINDER"))) << facts.toStdString();
}

TEST_F(FindAnywhereTest, TheSearchTermReportCountsHitsUniqueHitsAndDistinctDocuments) {
  TermReportDialog* dialog = window_->searchTermReport();
  dialog->queries()->setPlainText(QStringLiteral("implant\n\nrupture\ntitle:8 OR leak\n"));
  ASSERT_TRUE(dialog->run()) << boxes().join(QLatin1Char('\n')).toStdString();
  auto rows = [&] {
    QList<QStringList> shown;
    for (int row = 0; row < dialog->table()->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < dialog->table()->columnCount(); ++column)
        cells << dialog->table()->item(row, column)->text();
      shown << cells;
    }
    return shown;
  };
  // implant: 7 4 2 5; rupture: 7 4; title:8 OR leak: 8 7. Only implant finds 2 and 5,
  // only the last line 8; 7 is found by all three.
  EXPECT_EQ(rows(), (QList<QStringList>{{"1", "implant", "4", "2"},
                                        {"3", "rupture", "2", "0"},
                                        {"4", "title:8 OR leak", "2", "1"},
                                        {"", "Distinct documents", "5", ""}}));

  const QString csv = catalogue_.privDir() + QStringLiteral("/terms.csv");
  ASSERT_TRUE(dialog->exportTo(csv));
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n4,title:8 OR leak,2,1\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Distinct documents,5\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("User,"))) << text.toStdString();

  // A line that does not parse: said with its line and column, and no report shown.
  dialog->queries()->setPlainText(QStringLiteral("implant\nrupture AND (leak\n"));
  sink_.clear();
  EXPECT_FALSE(dialog->run());
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ATTENTION: Line 2: "))) << boxes().first().toStdString();
  EXPECT_TRUE(boxes().first().contains(QStringLiteral("column"))) << boxes().first().toStdString();
  EXPECT_EQ(dialog->table()->rowCount(), 0);
  EXPECT_FALSE(dialog->exportTo(csv)) << "no report to export";
}

}  // namespace
}  // namespace testing_records
