// Show as List on the document record form, in the host's real window (offscreen):
// the list's columns with the date as the form shows it and the detail values
// joined, sorting by a header click, following Find, Reset, an edit and New Item,
// a double click or Enter moving the form, and the columns kept for the next time.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "app/mainwindow.h"
#include "host/forms/recordlistwindow.h"
#include "host/forms/tableframe.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

enum Column {
  Id,
  Date,
  ItemType,
  Title,
  Source,
  Court,
  CaseNum,
  CaseName,
  Manufacturers,
  ManufacturerNames,
  Keywords,
  Names
};

class RecordListTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QList<qint32> ids;
    for (qint32 id = 1; id <= 9; ++id) ids << id;
    catalogue_.addDocuments(ids);
  }

  void TearDown() override {
    if (handle_.isOpen()) handle_.close();
    window_.reset();
    FormTest::TearDown();
    QSettings(QStringLiteral("Quennet"), QStringLiteral("Quennet")).remove(QStringLiteral("recordLists"));
  }

  host::RecordListWindow* showList(host::Form& desk) {
    EXPECT_TRUE(window_->showAsList());
    return host::RecordListWindow::openFor(desk);
  }

  // Lets the list look at what the form did, as the event loop does for the user.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  static QString cell(host::RecordListWindow* list, int row, int column) {
    return list->model()->data(list->model()->index(row, column), Qt::DisplayRole).toString();
  }

  static QList<qint64> listIds(host::RecordListWindow* list) {
    QList<qint64> ids;
    for (int row = 0; row < list->model()->rowCount(); ++row) ids << cell(list, row, Id).toLongLong();
    return ids;
  }

  static void clickHeader(host::RecordListWindow* list, int column) {
    QHeaderView* header = list->table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }

  std::unique_ptr<MainWindow> window_;
};

TEST_F(RecordListTest, ShowAsListIsAnEditCommandWithCtrlLAndAToolBarButton) {
  auto* action = window_->findChild<QAction*>(QStringLiteral("ShowAsList"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text().remove('&'), QStringLiteral("Show as List"));
  EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
  auto* edit = window_->findChild<QMenu*>(QStringLiteral("EditMenu"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->actions().contains(action));
  EXPECT_TRUE(window_->findChild<QToolBar*>(QStringLiteral("RecordToolBar"))->actions().contains(action));

  // Without the record form there is nothing to list; the form's tool bar hiding
  // leaves the command's bar alone.
  EXPECT_FALSE(window_->showAsList());
  host::Form& desk = openForm();
  settle();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(window_->findChild<QToolBar*>(QStringLiteral("RecordToolBar"))->isVisible());
  action->trigger();
  host::RecordListWindow* list = host::RecordListWindow::openFor(desk);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  action->trigger();  // a second time brings the same list forward
  int lists = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<host::RecordListWindow*>(window)) ++lists;
  EXPECT_EQ(lists, 1);
}

TEST_F(RecordListTest, RowsShowTheDateAsTheFormDoesAndTheDetailValuesJoined) {
  setField(2, QStringLiteral("DateDay"), QVariant());  // a date without its day
  setField(5, QStringLiteral("Title"), QStringLiteral("First line\nsecond line"));
  for (const char* part : {"DateDay", "DateMon", "DateYear"}) setField(7, QString::fromLatin1(part), QVariant());
  for (const char* part : {"DateDay", "DateMon"}) setField(8, QString::fromLatin1(part), 0);  // the year alone
  // M4 has a name in the manufacturer list; N4 has none and shows as its code.
  host::tCursor makers;
  ASSERT_TRUE(makers.open(records::kManufacturerList) && makers.edit() && makers.insertRecord() &&
              makers.setFieldValue(1, QStringLiteral("M4")) && makers.setFieldValue(2, QStringLiteral("Maker Four")) &&
              makers.close());
  host::Form& desk = openForm();
  host::RecordListWindow* list = showList(desk);
  ASSERT_NE(list, nullptr);
  host::RecordListModel* model = list->model();

  QStringList headers;
  for (int column = 0; column < model->columnCount(); ++column)
    headers << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  EXPECT_EQ(headers, (QStringList{"ID", "Date", "Item Type", "Title", "Source", "Court", "Case Num", "Case Name",
                                  "Manufacturers", "Manufacturer names", "Keywords", "Names"}));
  ASSERT_EQ(model->rowCount(), 9);
  EXPECT_EQ(listIds(list), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Document 4: every field of documentValues(4), details as the fixtures gave them.
  const QStringList four = {"4",        "5/5/1994",       "ITEMTYPE 4", "Title 4",
                            "Source 4", "Court 4",        "CaseNum 4",  "CaseName 4",
                            "M4; N4",   "Maker Four; N4", "KEYWORD 4",  "NAME 4 A; NAME 4 B; NAME 4 C"};
  for (int column = 0; column < four.size(); ++column) EXPECT_EQ(cell(list, 3, column), four[column]) << column;
  EXPECT_EQ(cell(list, 1, Date), "3//1992");  // the day's box stands empty on the form
  EXPECT_EQ(cell(list, 6, Date), "");
  EXPECT_EQ(cell(list, 7, Date), "//1998") << "a part stored as 0 was not given, and shows blank";
  EXPECT_EQ(cell(list, 4, Title), "First line second line");
  EXPECT_EQ(model->data(model->index(4, Title), Qt::ToolTipRole).toString(), "First line\nsecond line");
  for (int column : {Manufacturers, ManufacturerNames, Keywords, Names})
    EXPECT_EQ(cell(list, 2, column), "") << "document 3 has none";
  EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("RecordListStatus"))->text(), "9 records");

  // Rows can be selected, several at once.
  list->table()->selectRow(1);
  list->table()->selectionModel()->select(model->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(list->table()->selectionModel()->selectedRows().size(), 2);
}

TEST_F(RecordListTest, AHeaderClickSortsByItsColumnAndASecondTheOtherWay) {
  const char* titles[] = {"pear", "Apple", "banana", nullptr, "apple", "Cherry", "fig", "date", "Banana"};
  for (qint32 id = 1; id <= 9; ++id)
    setField(id, QStringLiteral("Title"), titles[id - 1] ? QVariant(QString::fromLatin1(titles[id - 1])) : QVariant());
  setField(6, QStringLiteral("DateYear"), 1985);  // the oldest, though its month is the latest
  host::Form& desk = openForm();
  host::RecordListWindow* list = showList(desk);
  ASSERT_NE(list, nullptr);

  clickHeader(list, Title);
  // Blank first, then ignoring case, equal titles by ID.
  EXPECT_EQ(listIds(list), (QList<qint64>{4, 2, 5, 3, 9, 6, 8, 7, 1}));
  EXPECT_EQ(list->table()->horizontalHeader()->sortIndicatorSection(), Title);
  clickHeader(list, Title);
  EXPECT_EQ(listIds(list), (QList<qint64>{1, 7, 8, 6, 9, 3, 5, 2, 4}));
  EXPECT_EQ(list->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  clickHeader(list, Date);
  EXPECT_EQ(listIds(list).first(), 6);
  EXPECT_EQ(listIds(list).mid(1), (QList<qint64>{1, 2, 3, 4, 5, 7, 8, 9}));  // 1991..1999 by year

  // Manufacturers "M1; N1" ... "M9; N9"; documents 3, 6 and 9 have none and come first.
  clickHeader(list, Manufacturers);
  EXPECT_EQ(listIds(list), (QList<qint64>{3, 6, 9, 1, 2, 4, 5, 7, 8}));
  EXPECT_EQ(cell(list, 3, Manufacturers), "M1; N1");

  clickHeader(list, Id);
  EXPECT_EQ(listIds(list), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  clickHeader(list, Id);
  EXPECT_EQ(listIds(list), (QList<qint64>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(RecordListTest, TheListFollowsFindResetAnEditAndNewItem) {
  for (qint32 id : {2, 5, 8}) setField(id, QStringLiteral("Title"), QStringLiteral("Zebra %1").arg(id));
  catalogue_.setCounter(10);
  host::Form& desk = openForm();
  host::RecordListWindow* list = showList(desk);
  ASSERT_NE(list, nullptr);
  clickHeader(list, Title);  // sorted, so the order is read again as well

  ASSERT_TRUE(find(desk, QStringLiteral("ZEBRA")));
  settle();
  EXPECT_EQ(listIds(list), (QList<qint64>{2, 5, 8}));
  EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("RecordListStatus"))->text(), "3 records");

  // An edit of the record on the form, posted by moving on.
  desk.moveToRecNo(2);
  ASSERT_TRUE(desk.setValue(QStringLiteral("Title"), QStringLiteral("Aardvark 5")));
  push(desk, QStringLiteral(">"));
  settle();
  EXPECT_EQ(listIds(list), (QList<qint64>{5, 2, 8}));
  EXPECT_EQ(cell(list, 0, Title), "Aardvark 5");

  // A keyword typed into the form's frame, posted when the row is left.
  desk.moveToRecNo(2);
  auto* keywords = qobject_cast<host::TableFrame*>(desk.object(QStringLiteral("TAVOKEYS")).widget());
  ASSERT_NE(keywords, nullptr);
  QString reason;
  ASSERT_TRUE(keywords->typeIntoCell(1, 0, QStringLiteral("ADDED"), &reason)) << reason.toStdString();
  ASSERT_TRUE(keywords->postPending());
  settle();
  EXPECT_EQ(cell(list, 0, Keywords), "KEYWORD 5; ADDED");

  // New Item on a filtered view widens it by the new document.
  push(desk, QStringLiteral("New Item"));
  settle();
  EXPECT_EQ(listIds(list), (QList<qint64>{10, 5, 2, 8})) << "a blank title sorts first";

  push(desk, QStringLiteral("Reset"));
  settle();
  EXPECT_EQ(list->model()->rowCount(), 10);
  EXPECT_EQ(listIds(list).first(), 10);
}

TEST_F(RecordListTest, ADoubleClickOrEnterOnARowMovesTheFormToThatDocument) {
  host::Form& desk = openForm();
  host::RecordListWindow* list = showList(desk);
  ASSERT_NE(list, nullptr);
  QTableView* table = list->table();
  settle();
  // What the window system delivers for a double click: a click, then the second
  // press as a double-click event and its release.
  auto doubleClick = [table](int row) {
    const QPoint point = table->visualRect(table->model()->index(row, Title)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    QMouseEvent second(QEvent::MouseButtonDblClick, point, table->viewport()->mapToGlobal(point), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &second);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, point);
  };
  list->activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), list);
  doubleClick(6);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 7);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 7);
  // The record form comes in front of the list, the list no window kept above it.
  settle();
  EXPECT_EQ(QApplication::activeWindow(), window_.get());
  EXPECT_EQ(list->parentWidget(), nullptr);

  clickHeader(list, Id);  // sorted by ID already: now 9, 8, ... 1
  table->setCurrentIndex(table->model()->index(2, 0));
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 7);
  doubleClick(8);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 1);

  // In a view narrowed by Find the form moves among the documents found.
  setField(4, QStringLiteral("Title"), QStringLiteral("Zebra"));
  setField(9, QStringLiteral("Title"), QStringLiteral("Zebra too"));
  ASSERT_TRUE(find(desk, QStringLiteral("ZEBRA")));
  settle();
  clickHeader(list, Title);
  doubleClick(1);
  EXPECT_EQ(number(desk, QStringLiteral("ID")), 9);
  EXPECT_EQ(number(desk, QStringLiteral("Record_Number")), 2);
}

// The list is a window of its own: the Window menu names it while it is open and
// brings it in front again.
TEST_F(RecordListTest, TheWindowMenuListsTheOpenListAndBringsItInFront) {
  host::Form& desk = openForm();
  auto entries = [this] {
    QMenu* menu = window_->menuBar()->findChild<QMenu*>(QStringLiteral("WindowMenu"));
    emit menu->aboutToShow();  // the menu lists the windows as it opens
    QList<QAction*> found;
    for (QAction* action : menu->actions())
      if (action->text().startsWith(QLatin1String("List: "))) found << action;
    return found;
  };
  EXPECT_TRUE(entries().isEmpty());
  host::RecordListWindow* list = showList(desk);
  ASSERT_NE(list, nullptr);
  settle();
  host::activateForm(desk);
  window_->activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), window_.get());
  const QList<QAction*> listed = entries();
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed.first()->text(), list->windowTitle());
  EXPECT_FALSE(listed.first()->isChecked());
  listed.first()->trigger();
  settle();
  EXPECT_EQ(QApplication::activeWindow(), list);
  EXPECT_TRUE(entries().first()->isChecked());
  list->close();
  settle();
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(RecordListTest, HiddenColumnsAndWidthsAreKeptForTheNextList) {
  host::Form& desk = openForm();
  host::RecordListWindow* list = showList(desk);
  ASSERT_NE(list, nullptr);
  QHeaderView* header = list->table()->horizontalHeader();
  list->setColumnShown(Source, false);
  list->setColumnShown(Keywords, false);
  header->resizeSection(Title, 333);
  clickHeader(list, Title);
  list->close();
  settle();
  ASSERT_EQ(host::RecordListWindow::openFor(desk), nullptr);

  list = showList(desk);
  ASSERT_NE(list, nullptr);
  header = list->table()->horizontalHeader();
  EXPECT_TRUE(header->isSectionHidden(Source));
  EXPECT_TRUE(header->isSectionHidden(Keywords));
  EXPECT_FALSE(header->isSectionHidden(Title));
  EXPECT_EQ(header->sectionSize(Title), 333);
  // A new list opens in ID order whatever it was sorted by before.
  EXPECT_EQ(header->sortIndicatorSection(), Id);
  EXPECT_EQ(listIds(list).first(), 1);

  // One column always stays.
  for (int column = 0; column < list->model()->columnCount(); ++column) list->setColumnShown(column, false);
  EXPECT_EQ(header->count() - header->hiddenSectionCount(), 1);

  // The list closes with its form.
  handle_.close();
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_->findChildren<host::RecordListWindow*>().isEmpty());
}

}  // namespace
}  // namespace testing_records
