// The record form itself: what it shows on opening, the ten navigation buttons, and
// the clean-up of the work tables when it closes.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QToolBar>

#include "app/mainwindow.h"
#include "host/forms/fieldbox.h"
#include "host/forms/geometry.h"
#include "host/session.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"
#include "records/xavdesk.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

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
  for (qint32 id = 2; id <= 40; id += 2) ids << id;
  catalogue_.addDocuments(ids);
  MainWindow window;
  window.show();
  ASSERT_TRUE(window.toolBar()->isVisibleTo(&window));
  host::Form& form = openForm();
  EXPECT_FALSE(window.toolBar()->isVisibleTo(&window)) << "open hides the tool bar";
  QMdiSubWindow* subWindow = nullptr;
  for (QWidget* w = form.page(); w && !subWindow; w = w->parentWidget()) subWindow = qobject_cast<QMdiSubWindow*>(w);
  ASSERT_NE(subWindow, nullptr);
  EXPECT_TRUE(subWindow->isMaximized());

  EXPECT_EQ(number(form, QStringLiteral("Record_Number")), 1);
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 20);
  expectShows(form, 2);
  EXPECT_TRUE(form.isEdit());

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
    EXPECT_EQ(box->isEditable(), field != QLatin1String("ID")) << field.toStdString();
  }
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
  const Case cases[] = {
      {995, ">>", 1000}, {990, ">>", 1000}, {20, ">>", 30},    {11, "<<", 1},     {5, "<<", 1},      {1000, "<<", 990},
      {1, "|<<", 1},     {1, "|<", 1},      {1, "<<", 1},      {500, ">", 501},   {500, "<", 499},   {1000, ">", 1000},
      {1, "<", 1},       {1, ">|", 101},    {900, ">|", 1000}, {901, ">|", 1000}, {1000, "|<", 900}, {101, "|<", 1},
      {100, "|<", 1},    {1, ">>|", 1000},  {2, ">>|", 1000},  {1000, "|<<", 1},  {777, "||<", 1},   {3, ">||", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.button);
    form.moveToRecNo(c.from);
    ASSERT_EQ(number(form, QStringLiteral("Record_Number")), c.from);
    ASSERT_TRUE(push(form, QString::fromLatin1(c.button)));
    EXPECT_EQ(number(form, QStringLiteral("Record_Number")), c.to);
    EXPECT_EQ(number(form, QStringLiteral("ID")), 2 * c.to);
    EXPECT_EQ(frameValues(form, QStringLiteral("TAVONAME")), namesOf(qint32(2 * c.to)));
  }
  // The detail lists follow every move, also to a document without entries (ID 6).
  form.moveToRecNo(3);
  expectShows(form, 6);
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
    fillWorkTables();
    QString missingPath;
    if (c.missing >= 0) {
      missingPath = host::Session::current().resolveTable(tables[c.missing]);
      ASSERT_TRUE(QFile::rename(missingPath, missingPath + QStringLiteral(".away")));
    }
    host::Form& form = openForm();
    if (c.byDoneButton)
      push(form, QStringLiteral("Done"));
    else
      form.page()->window()->close();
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
      ASSERT_TRUE(QFile::rename(missingPath + QStringLiteral(".away"), missingPath));
    }
    EXPECT_EQ(recordCount(records::kMainTable), 3) << "the catalogue is not touched";
  }
}

}  // namespace
}  // namespace testing_records
