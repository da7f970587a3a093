// The record form itself: what it shows on opening, the ten navigation buttons, the
// clean-up of the work tables when it closes, a change that another user's post or
// lock refuses (which never traps the user), and moves in the detail lists.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/mainwindow.h"
#include "app/windowsink.h"
#include "host/forms/fieldbox.h"
#include "host/forms/geometry.h"
#include "host/forms/tableframe.h"
#include "host/session.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "records/xavdesk.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

// The order is part of the contract: expectShows compares entry i with documentValues(id)[i], so a
// field added, dropped or moved here needs the same change there. Title is entry 5 and Source
// entry 6, the places they also have in a row of the main table.
const QStringList kBoundFields = {
    QStringLiteral("ID"),       QStringLiteral("ItemType"), QStringLiteral("DateMon"), QStringLiteral("DateDay"),
    QStringLiteral("DateYear"), QStringLiteral("Title"),    QStringLiteral("Source"),  QStringLiteral("Court"),
    QStringLiteral("CaseNum"),  QStringLiteral("CaseName"), QStringLiteral("PubName"), QStringLiteral("VolumeNum"),
    QStringLiteral("IssueNum"), QStringLiteral("SeeAlso"),  QStringLiteral("Summary"), QStringLiteral("Xrefs")};

// The form shows document id: every bound field, the three detail lists.
void expectShows(host::Form& form, qint32 id) {
  const QVariantList values = documentValues(id);
  for (int i = 0; i < kBoundFields.size(); ++i) {
    const QString shown = form.value(kBoundFields[i]).toString().trimmed();
    // Text is compared as text, anything else as a number, so the way the form writes a number
    // does not matter. A blank box reads as 0 here, which is why the failure message gives the
    // text shown.
    if (values[i].typeId() == QMetaType::QString)
      EXPECT_EQ(shown, values[i].toString()) << kBoundFields[i].toStdString();
    else
      EXPECT_EQ(shown.toLongLong(), values[i].toLongLong())
          << kBoundFields[i].toStdString() << " shows " << shown.toStdString();
  }
  EXPECT_EQ(frameValues(form, QStringLiteral("TAVOMANU")), manufacturersOf(id)) << "ID " << id;
  EXPECT_EQ(frameValues(form, QStringLiteral("TAVOKEYS")), keywordsOf(id)) << "ID " << id;
  EXPECT_EQ(frameValues(form, QStringLiteral("TAVONAME")), namesOf(id)) << "ID " << id;
}

class XavDeskTest : public FormTest {};

TEST_F(XavDeskTest, OpensOnTheFirstRecordInEditModeWithEveryObjectOnThePage) {
  // IDs 2, 4, ... so that a position is never mistaken for an ID.
  QList<qint32> ids;
  // Twenty documents, the count expected below; position 1 holds ID 2.
  for (qint32 id = 2; id <= 40; id += 2) ids << id;
  catalogue_.addDocuments(ids);
  MainWindow window;
  window.show();
  // Checked before the form opens, so that the bar being gone afterwards can only come from the
  // opening. isVisibleTo asks about the bar's own state within the window.
  ASSERT_TRUE(window.toolBar()->isVisibleTo(&window));
  host::Form& form = openForm();
  EXPECT_FALSE(window.toolBar()->isVisibleTo(&window)) << "open hides the tool bar";
  QMdiSubWindow* subWindow = nullptr;
  // The page sits somewhere inside its MDI window, so the parents are climbed until the first
  // QMdiSubWindow, or until there is none left, which the next check reports.
  for (QWidget* w = form.page(); w && !subWindow; w = w->parentWidget()) subWindow = qobject_cast<QMdiSubWindow*>(w);
  ASSERT_NE(subWindow, nullptr);
  EXPECT_TRUE(subWindow->isMaximized());

  EXPECT_EQ(number(form, QStringLiteral("Record_Number")), 1);
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 20);
  expectShows(form, 2);
  EXPECT_TRUE(form.isEdit());

  // The page measures 9600 by 6915 twips and is converted as a whole to pixels. It starts at 0,0
  // because geometry() is relative to a widget's parent. A widget that touches the edge still
  // counts as inside.
  const QRect page(QPoint(0, 0), QSize(host::twipsToPixels(9600), host::twipsToPixels(6915)));
  QStringList named = kBoundFields;
  named << QStringLiteral("TAVOMANU") << QStringLiteral("TAVOKEYS") << QStringLiteral("TAVONAME")
        << QStringLiteral("Record_Number") << QStringLiteral("Number_of_Records");
  for (const QString& name : named) {
    QWidget* widget = form.object(name).widget();
    ASSERT_NE(widget, nullptr) << name.toStdString();
    EXPECT_TRUE(page.contains(widget->geometry())) << name.toStdString();
  }
  for (const QString& field : kBoundFields) {
    auto* box = qobject_cast<host::FieldBox*>(form.object(field).widget());
    ASSERT_NE(box, nullptr) << field.toStdString();
    // Only the ID is closed to typing; the other fifteen fields must accept it.
    EXPECT_EQ(box->isEditable(), field != QLatin1String("ID")) << field.toStdString();
  }
  // The main window is a local of this test while the handle belongs to the fixture, so the form
  // is closed here, before its window is destroyed.
  handle_.close();
}

TEST_F(XavDeskTest, NavigationButtonsStepAndStopAtTheEndsOfTheView) {
  QList<qint32> ids;
  for (qint32 id = 2; id <= 2000; id += 2) ids << id;  // position p holds ID 2p
  catalogue_.addDocuments(ids);
  host::Form& form = openForm();
  ASSERT_EQ(number(form, QStringLiteral("Number_of_Records")), 1000);

  struct Case {
    qint64 from;
    const char* button;
    qint64 to;
  };
  // The double arrows step 10 records and the arrow with one bar 100, cut off at the ends: 995 +
  // 10 stops at 1000, 11 - 10 gives 1, and 100 - 100 would be 0, so it stops at 1. The buttons
  // with three signs and a bar go straight to the first or last record. Starts such as 900 and 901
  // lie on both sides of the point where the cut begins.
  const Case cases[] = {
      {995, ">>", 1000}, {990, ">>", 1000}, {20, ">>", 30},    {11, "<<", 1},     {5, "<<", 1},      {1000, "<<", 990},
      {1, "|<<", 1},     {1, "|<", 1},      {1, "<<", 1},      {500, ">", 501},   {500, "<", 499},   {1000, ">", 1000},
      {1, "<", 1},       {1, ">|", 101},    {900, ">|", 1000}, {901, ">|", 1000}, {1000, "|<", 900}, {101, "|<", 1},
      {100, "|<", 1},    {1, ">>|", 1000},  {2, ">>|", 1000},  {1000, "|<<", 1},  {777, "||<", 1},   {3, ">||", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.button);
    form.moveToRecNo(c.from);
    // Makes sure of the start, so that a move that failed here is not taken for a fault of the
    // button.
    ASSERT_EQ(number(form, QStringLiteral("Record_Number")), c.from);
    ASSERT_TRUE(push(form, QString::fromLatin1(c.button)));
    EXPECT_EQ(number(form, QStringLiteral("Record_Number")), c.to);
    // The counter alone could be right while the wrong record is shown. From 20, ">>" must give
    // position 30 and also ID 60, with the names of document 60.
    EXPECT_EQ(number(form, QStringLiteral("ID")), 2 * c.to);
    EXPECT_EQ(frameValues(form, QStringLiteral("TAVONAME")), namesOf(qint32(2 * c.to)));
  }
  // The detail lists follow every move, also to a document without entries (ID 6).
  form.moveToRecNo(3);
  expectShows(form, 6);
  // Going on from the empty document shows that the lists fill again.
  push(form, QStringLiteral(">"));
  expectShows(form, 8);
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 1000);
  EXPECT_TRUE(boxes().isEmpty()) << "no navigation button shows a message";
}

// Each work table holds one record, so emptying can be seen.
void fillWorkTables() {
  for (const QString& table : records::XavDeskForm::workTables()) {
    host::tCursor cursor;
    ASSERT_TRUE(cursor.open(table)) << table.toStdString();
    ASSERT_TRUE(cursor.edit());
    // Emptied first, so that exactly one record is there whatever the previous round left behind.
    ASSERT_TRUE(cursor.empty());
    ASSERT_TRUE(cursor.insertRecord());
    ASSERT_TRUE(cursor.setFieldValue(1, qint64(57)));
    ASSERT_TRUE(cursor.close()) << table.toStdString() << cursor.errorText().toStdString();
  }
}

TEST_F(XavDeskTest, ClosingEmptiesEveryWorkTableThatExistsAndGoesOnPastAMissingOne) {
  catalogue_.addDocuments({1, 2, 3});
  struct Case {
    const char* name;
    bool byDoneButton;
    // The numbers depend on the order of workTables(): the case names call entry 1 the answer
    // table, 2 the hit table and 4 the print table. A change of that order must be followed here.
    int missing;  // index into workTables(), -1 for none
  };
  const Case cases[] = {
      {"Done, all present", true, -1},      {"window close, all present", false, -1},
      {"Done, first missing", true, 0},     {"window close, answer table missing", false, 1},
      {"Done, hit table missing", true, 2}, {"Done, print table missing", true, 4},
  };
  const QStringList tables = records::XavDeskForm::workTables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filling comes before a table is moved away, because fillWorkTables needs to open every one
    // of them. The form is opened only after that, so it must also open with the table missing.
    fillWorkTables();
    if (c.missing >= 0) {
      ASSERT_TRUE(catalogue_.moveTableAway(tables[c.missing]));
    }
    host::Form& form = openForm();
    if (c.byDoneButton)
      push(form, QStringLiteral("Done"));
    else
      form.page()->window()->close();
    // Runs what the close may have left in the event queue before the result is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(handle_.isOpen());
    EXPECT_EQ(statusTexts(), (QStringList{QStringLiteral("CLEANUP!"), QString()}));
    for (int i = 0; i < tables.size(); ++i) {
      if (i == c.missing) {
        EXPECT_FALSE(host::Table(tables[i]).exists()) << "a missing table is not made";
      } else {
        EXPECT_EQ(recordCount(tables[i]), 0) << tables[i].toStdString();
      }
    }
    if (c.missing >= 0) {
      // The rounds share one catalogue, and the next fillWorkTables fails if a table is still
      // away.
      ASSERT_TRUE(catalogue_.bringTableBack(tables[c.missing]));
    }
    EXPECT_EQ(recordCount(records::kMainTable), 3) << "the catalogue is not touched";
  }
}

// The issue users met: another user posts the record this user is changing, or holds
// its lock. Every move, Reset and close goes on once the user has chosen, and
// nothing the other user posted is written over without the user being asked.
TEST_F(XavDeskTest, ARefusedChangeNeverTrapsTheRecordForm) {
  const LockWait shortWait(200);
  catalogue_.addDocuments({1, 2, 3});
  MainWindow window;
  window.show();
  host::Form& form = openForm();
  host::tCursor other;
  ASSERT_TRUE(other.open(records::kMainTable));
  ASSERT_TRUE(other.edit());
  ASSERT_TRUE(other.locate(1, 1));
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Title"), QStringLiteral("typed by B")));
  ASSERT_TRUE(other.setFieldValue(QStringLiteral("Source"), QStringLiteral("source by B")));
  ASSERT_TRUE(other.updateRecord());

  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("typed by A")));
  push(form, QStringLiteral(">"));
  ASSERT_EQ(questions().size(), 1);
  EXPECT_TRUE(questions().first().startsWith(QStringLiteral(
      "ATTENTION: Another user changed this record of TAVOMAIN.DB since it was shown; it now holds that user's "
      "values:\nTitle: typed by B\nSource: source by B\n\nKeep Editing")))
      << questions().first().toStdString();
  EXPECT_EQ(number(form, QStringLiteral("ID")), 1);
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), QStringLiteral("typed by A"));
  EXPECT_EQ(form.value(QStringLiteral("Source")).toString(), QStringLiteral("source by B"));
  push(form, QStringLiteral("Reset"));  // the user has seen it: his title goes over B's
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(tableRecords(records::kMainTable).first().mid(5, 2),
            (QVariantList{QStringLiteral("typed by A"), QStringLiteral("source by B")}));

  // B's process holds the lock of record 1, the first.
  QProcess holder;
  holder.start(QStringLiteral(LOCKHOLDER_PATH), {catalogue_.workDir(), records::kMainTable});
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("locked"));
  sink_.clear();
  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("again by A")));
  push(form, QStringLiteral(">"));
  push(form, QStringLiteral("Reset"));
  EXPECT_EQ(boxes().size(), 3) << "told at the first key, and at each refused move";
  for (const QString& box : boxes()) EXPECT_TRUE(box.startsWith(QStringLiteral("ERROR: Record is locked by")));
  EXPECT_FALSE(form.close()) << "the question's default keeps the change";
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), QStringLiteral("again by A"));
  // Edit > Cancel Change drops it, as Esc does, and shows the record as it stands.
  auto* cancel = window.findChild<QAction*>(QStringLiteral("CancelChange"));
  ASSERT_NE(cancel, nullptr);
  cancel->trigger();
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), QStringLiteral("typed by A"));
  push(form, QStringLiteral(">"));
  EXPECT_EQ(number(form, QStringLiteral("ID")), 2);
  push(form, QStringLiteral("<"));
  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("once more by A")));
  sink_.queueAnswer(QStringLiteral("Drop Change"));
  EXPECT_TRUE(form.close());
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  EXPECT_EQ(tableRecords(records::kMainTable).first().at(5).toString(), QStringLiteral("typed by A"));
}

// A lock refusal that comes up while the user types, in the real window: it is a
// notice beside the form and a line on the status bar, no box takes the keys meant
// for the field, and everything typed stays in it.
TEST_F(XavDeskTest, ALockRefusedWhileTypingLeavesTheKeysToTheField) {
  const LockWait shortWait(200);
  catalogue_.addDocuments({1, 2});
  QProcess holder;  // another user edits record 1
  holder.start(QStringLiteral(LOCKHOLDER_PATH), {catalogue_.workDir(), records::kMainTable});
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("locked"));
  MainWindow window;
  WindowSink windowSink(&window);
  host::setMessageSink(&windowSink);
  window.show();
  host::Form& form = openForm();
  auto* title = qobject_cast<host::FieldBox*>(form.object(QStringLiteral("Title")).widget());
  ASSERT_NE(title, nullptr);
  QWidget* editor = title->editor();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_End);
  const QString before = form.value(QStringLiteral("Title")).toString();

  // A box that took the keyboard is seen, and closed so that the test goes on.
  bool boxTookTheKeys = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      boxTookTheKeys = true;
      modal->close();
    }
  });
  watch.start(20);
  // Each key goes where the keyboard sends it: to the widget with the focus.
  for (const char key : {'a', 'b', 'c'}) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &window, key);
  }
  watch.stop();
  EXPECT_FALSE(boxTookTheKeys);
  EXPECT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), before + QStringLiteral("abc"));
  QStringList notices;
  QMessageBox* notice = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (box && box->isVisible() && !box->isModal()) {
      notices << box->text();
      notice = box;
    }
  }
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices.first().startsWith(QStringLiteral("Record is locked by "))) << notices.first().toStdString();
  EXPECT_TRUE(notices.first().contains(QStringLiteral(" since "))) << notices.first().toStdString();
  EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("ERROR: Record is locked by ")))
      << window.statusText().toStdString();
  notice->button(QMessageBox::Ok)->click();  // dismissed: its status line goes with it
  EXPECT_EQ(window.statusText(), QString());

  host::setMessageSink(&sink_);
  QTest::keyClick(editor, Qt::Key_Escape);  // the way out: the change is dropped
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), before);
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
}

// The detail lists, moved with the keys: Down goes to the row shown below, although
// another user deleted a row above meanwhile, and typing there changes that row.
TEST_F(XavDeskTest, DownInADetailListGoesToTheRowShownBelow) {
  catalogue_.addDocuments({1, 2});
  host::Form& form = openForm();
  auto* frame = qobject_cast<host::TableFrame*>(form.object(QStringLiteral("TAVONAME")).widget());
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frameValues(form, QStringLiteral("TAVONAME")), namesOf(1));
  // Types as a user would: F2 opens the cell's editor, the old text is selected so that the new
  // text replaces it, and Return finishes. The frame may own several line edits, so the visible
  // one is used.
  auto typeCell = [frame](const QString& text) {
    QTest::keyClick(frame, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : frame->findChildren<QLineEdit*>()) {
      if (candidate->isVisible()) editor = candidate;
    }
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  };
  frame->setFocus();
  // Row 1, counted from 0, is NAME 1 B, the middle of three names.
  frame->setCurrentIndex(frame->model()->index(1, 0));
  typeCell(QStringLiteral("NEW B"));

  host::tCursor other;
  ASSERT_TRUE(other.open(records::kNameTable));
  ASSERT_TRUE(other.edit());
  // NAME 1 A stands above the current row. Once it is gone, B moves from row 1 to row 0 and C from
  // row 2 to row 1, so simply adding one to the old row number would miss C.
  ASSERT_TRUE(other.locate(2, QStringLiteral("NAME 1 A")));
  ASSERT_TRUE(other.deleteRecord());

  QTest::keyClick(frame, Qt::Key_Down);
  EXPECT_EQ(frame->currentIndex().data().toString(), QStringLiteral("NAME 1 C"));
  typeCell(QStringLiteral("NEW C"));
  // Leaves the row of C after its change and must land on B under its new name, again without a
  // message.
  QTest::keyClick(frame, Qt::Key_Up);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(frameValues(form, QStringLiteral("TAVONAME")),
            (QStringList{QStringLiteral("NEW B"), QStringLiteral("NEW C")}));
  EXPECT_EQ(frame->currentIndex().data().toString(), QStringLiteral("NEW B"));
}

// The manufacturer list offers the list's codes with their names as a cell is edited;
// the entry picked goes into the cell as its code alone, and is stored so.
TEST_F(XavDeskTest, AManufacturerCellOffersTheCodesWithTheirNamesAndStoresThePickedCode) {
  catalogue_.addDocuments({1});
  host::tCursor makers;
  ASSERT_TRUE(makers.open(records::kManufacturerList) && makers.edit());
  ASSERT_TRUE(makers.insertRecord() && makers.setFieldValue(1, QStringLiteral("AB")) &&
              makers.setFieldValue(2, QStringLiteral("Maker AB")) && makers.updateRecord());
  ASSERT_TRUE(makers.insertRecord() && makers.setFieldValue(1, QStringLiteral("ZZ")) && makers.close());
  host::Form& form = openForm();
  auto* frame = qobject_cast<host::TableFrame*>(form.object(QStringLiteral("TAVOMANU")).widget());
  ASSERT_NE(frame, nullptr);
  frame->setFocus();
  frame->setCurrentIndex(frame->model()->index(1, 0));
  QTest::keyClick(frame, Qt::Key_F2);
  QLineEdit* editor = nullptr;
  for (QLineEdit* candidate : frame->findChildren<QLineEdit*>())
    if (candidate->isVisible()) editor = candidate;
  ASSERT_NE(editor, nullptr);
  QCompleter* picks = editor->completer();
  ASSERT_NE(picks, nullptr);
  QStringList shown;
  for (int row = 0; row < picks->model()->rowCount(); ++row) shown << picks->model()->index(row, 0).data().toString();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("AB  Maker AB"), QStringLiteral("ZZ")}));

  editor->clear();
  QTest::keyClicks(editor, QStringLiteral("a"));
  ASSERT_TRUE(picks->popup()->isVisible());
  picks->popup()->setCurrentIndex(picks->completionModel()->index(0, 0));
  QTest::keyClick(picks->popup(), Qt::Key_Return);
  EXPECT_EQ(editor->text(), QStringLiteral("AB"));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClick(frame, Qt::Key_Up);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(frameValues(form, QStringLiteral("TAVOMANU")), (QStringList{QStringLiteral("M1"), QStringLiteral("AB")}));
  EXPECT_EQ(tableRecords(records::kManufacturerTable).value(1).value(1).toString(), QStringLiteral("AB"));
}

}  // namespace
}  // namespace testing_records
