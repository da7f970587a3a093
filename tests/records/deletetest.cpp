// Deleting a document from the record form through the host window's Edit > Delete
// Document (the action behind Ctrl+Del): what the user typed into the document does
// not stand in its way, and a document that another process holds is refused with
// the holder's name, leaving every table as it was.

#include <QAction>
#include <QProcess>

#include "app/mainwindow.h"
#include "host/forms/fieldbox.h"
#include "host/forms/tableframe.h"
#include "host/store/lockholder.h"
#include "records/catalogue.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

const QStringList kTables = {records::kMainTable, records::kManufacturerTable, records::kKeywordTable,
                             records::kNameTable};

class DeleteTest : public FormTest {
 protected:
  QList<QList<QVariantList>> allTables() {
    QList<QList<QVariantList>> contents;
    for (const QString& table : kTables) contents << tableRecords(table);
    return contents;
  }
  // The IDs of every record of table, in record order.
  QList<qint64> ids(const QString& table) {
    QList<qint64> result;
    for (const QVariantList& record : tableRecords(table)) result << record.value(0).toLongLong();
    return result;
  }
  QStringList questions() const {
    QStringList result;
    for (const auto& entry : sink_.entries())
      if (entry.kind == host::RecordingSink::Entry::Question)
        result << entry.title + QStringLiteral(": ") + entry.text + QStringLiteral(" -> ") + entry.answer;
    return result;
  }
  QAction* deleteDocument(MainWindow& window) { return window.findChild<QAction*>(QStringLiteral("DeleteDocument")); }
};

TEST_F(DeleteTest, WhatTheUserTypedIntoTheDocumentGoesWithIt) {
  catalogue_.addDocuments({1, 2, 4});
  MainWindow window;
  window.show();
  host::Form& form = openForm();
  push(form, QStringLiteral(">"));
  // A changed title and a changed keyword row: each holds its record's lock.
  QString reason;
  auto* title = qobject_cast<host::FieldBox*>(form.object(QStringLiteral("Title")).widget());
  ASSERT_TRUE(title->typeText(QStringLiteral("typed"), &reason)) << reason.toStdString();
  auto* keywords = qobject_cast<host::TableFrame*>(form.object(QStringLiteral("TAVOKEYS")).widget());
  ASSERT_TRUE(keywords->typeIntoCell(0, 0, QStringLiteral("CHANGED"), &reason)) << reason.toStdString();
  sink_.clear();

  QAction* action = deleteDocument(window);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  sink_.queueAnswer(QStringLiteral("Yes"));
  action->trigger();

  const qsizetype entries = manufacturersOf(2).size() + keywordsOf(2).size() + namesOf(2).size();
  EXPECT_EQ(questions(), QStringList{QStringLiteral("ATTENTION: Delete document 2 and its %1 manufacturer, keyword "
                                                    "and name entries? -> Yes")
                                         .arg(entries)});
  EXPECT_EQ(boxes(), QStringList());
  for (const QString& table : kTables) EXPECT_FALSE(ids(table).contains(2)) << table.toStdString();
  EXPECT_EQ(ids(records::kMainTable), (QList<qint64>{1, 4}));
  EXPECT_EQ(frameValues(form, QStringLiteral("TAVOKEYS")), keywordsOf(4)) << "the next document is shown";
  EXPECT_EQ(number(form, QStringLiteral("ID")), 4);
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 2);
}

TEST_F(DeleteTest, ADocumentAnotherProcessHoldsIsRefusedWithTheHoldersName) {
  catalogue_.addDocuments({1, 2});
  QProcess holder;
  holder.start(QStringLiteral(LOCKHOLDER_PATH), {catalogue_.workDir(), records::kMainTable});
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("locked"));

  MainWindow window;
  window.show();
  host::Form& form = openForm();
  const QList<QList<QVariantList>> before = allTables();
  QAction* action = deleteDocument(window);
  ASSERT_NE(action, nullptr);
  action->trigger();
  // The holder is this user on this machine, in another process.
  // And since when it holds the lock.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: ") + host::LockHolder::self().lockedMessage() +
                                         QStringLiteral(" since ")))
      << boxes().first().toStdString();
  EXPECT_EQ(questions(), QStringList()) << "a refused deletion asks nothing";
  EXPECT_EQ(allTables(), before);
  EXPECT_EQ(number(form, QStringLiteral("ID")), 1);

  // Once the other user lets go, the same command deletes it.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  sink_.clear();
  sink_.queueAnswer(QStringLiteral("Yes"));
  action->trigger();
  EXPECT_EQ(boxes(), QStringList());
  EXPECT_EQ(ids(records::kMainTable), QList<qint64>{2});
}

}  // namespace
}  // namespace testing_records
