// New Item: the counter number under its lock (also against a second process), the
// new record shown where it sorts, and every way a click can fail leaving no record
// without an ID behind.

#include <QDir>
#include <QFile>
#include <QProcess>

#include "host/session.h"
#include "records/catalogue.h"
#include "tests/records/formfixture.h"

namespace testing_records {
namespace {

class NewItemTest : public FormTest {
 protected:
  // IDs in the main table, in record order; a blank ID would show as -1.
  QList<qint64> mainIds() {
    QList<qint64> ids;
    for (const QVariantList& record : tableRecords(records::kMainTable))
      ids << (record[0].isNull() ? -1 : record[0].toLongLong());
    return ids;
  }
};

TEST_F(NewItemTest, TakesTheCounterNumberAndShowsTheNewRecordWhereItSorts) {
  QList<qint32> ids;
  for (qint32 id = 1; id <= 56; ++id) ids << id;
  for (qint32 id = 60; id <= 70; ++id) ids << id;
  catalogue_.addDocuments(ids);
  catalogue_.setCounter(57);
  host::Form& form = openForm();
  form.moveToRecNo(60);

  push(form, QStringLiteral("New Item"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(catalogue_.counter(), 58);
  EXPECT_EQ(number(form, QStringLiteral("ID")), 57);
  EXPECT_EQ(number(form, QStringLiteral("Record_Number")), 57) << "57 sorts between 56 and 60";
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 68);
  EXPECT_TRUE(form.value(QStringLiteral("Title")).toString().isEmpty());
  for (const char* frame : {"TAVOMANU", "TAVOKEYS", "TAVONAME"})
    EXPECT_TRUE(frameValues(form, QString::fromLatin1(frame)).isEmpty()) << frame;

  push(form, QStringLiteral("New Item"));
  EXPECT_EQ(catalogue_.counter(), 59);
  EXPECT_EQ(number(form, QStringLiteral("ID")), 58);
  EXPECT_EQ(number(form, QStringLiteral("Record_Number")), 58);
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 69);

  const QList<qint64> stored = mainIds();
  EXPECT_EQ(stored.size(), 69);
  EXPECT_TRUE(stored.contains(57) && stored.contains(58));
  EXPECT_FALSE(stored.contains(-1));

  // What the user types into the new record goes into the record that was made.
  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("Typed into 58")));
  form.home();
  host::tCursor check;
  ASSERT_TRUE(check.open(records::kMainTable));
  ASSERT_TRUE(check.locate(1, qint64(58)));
  EXPECT_EQ(check.fieldValue(QStringLiteral("Title")).toString(), QStringLiteral("Typed into 58"));
}

TEST_F(NewItemTest, ACounterLockedByAnotherProcessGivesTheLockMessageAndChangesNothing) {
  catalogue_.addDocuments({1, 2, 3, 4, 5});
  catalogue_.setCounter(6);
  host::Form& form = openForm();
  form.moveToRecNo(3);

  QProcess holder;
  holder.start(QStringLiteral(LOCKHOLDER_PATH), {catalogue_.workDir(), QStringLiteral("AUTONUM")});
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("locked"));

  push(form, QStringLiteral("New Item"));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("ERROR: Could Not Lock\nTable: AUTONUM Record!")});
  EXPECT_EQ(catalogue_.counter(), 6) << "no number is used up";
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2, 3, 4, 5})) << "the blank record is withdrawn";
  EXPECT_EQ(number(form, QStringLiteral("Number_of_Records")), 5);

  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  sink_.clear();
  push(form, QStringLiteral("New Item"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(number(form, QStringLiteral("ID")), 6);
  EXPECT_EQ(catalogue_.counter(), 7);
}

TEST_F(NewItemTest, ANumberAlreadyInUseIsReportedAndTheBlankRecordWithdrawn) {
  catalogue_.addDocuments({1, 2, 3, 10});
  catalogue_.setCounter(3);
  host::Form& form = openForm();

  push(form, QStringLiteral("New Item"));
  EXPECT_EQ(boxes(),
            QStringList{QStringLiteral("ERROR: Number 3 Is Already Used\nby Another Document!\nNo Record Added.")});
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2, 3, 10}));
  EXPECT_EQ(catalogue_.counter(), 4) << "the used number is passed over";

  sink_.clear();
  push(form, QStringLiteral("New Item"));
  EXPECT_TRUE(boxes().isEmpty());
  EXPECT_EQ(number(form, QStringLiteral("ID")), 4);
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2, 3, 4, 10}));
}

TEST_F(NewItemTest, AMainTableThatCannotBeOpenedGivesTheInsertMessage) {
  catalogue_.addDocuments({1, 2});
  catalogue_.setCounter(3);
  host::Form& form = openForm();
  const QString path = host::Session::current().resolveTable(records::kMainTable);
  ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));

  push(form, QStringLiteral("New Item"));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("ERROR: Could NOT Insert/nNew Record!")});
  EXPECT_EQ(catalogue_.counter(), 3);
  ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2}));
}

}  // namespace
}  // namespace testing_records
