// Deleting a record with the records linked to it: exactly those go, a refusal or a
// failure before the commit leaves every table as it was, and a commit that fails
// part-way (as a crash between the files' commits would leave it) is finished later.

#include <QFile>
#include <functional>

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/store/lockholder.h"
#include "host/tables/linkeddelete.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

const QString kDocs = QStringLiteral("DOCS.DB");
const QString kEntries = QStringLiteral("ENTRIES.DB");
const QString kLabels = QStringLiteral("LABELS.DB");

// ID Long Integer, Entry Alpha 20, indexed by ID: many entries per document.
TableStructure detailStructure() {
  TableStructure structure;
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Entry"), FieldType::Alpha, 20}};
  structure.keyKind = KeyKind::Index;
  structure.keyFieldCount = 1;
  return structure;
}

class LinkedDeleteTest : public TablesTest {
 protected:
  void makeCatalogue() {
    makeTable(kDocs, peopleStructure(KeyKind::Unique), {{1, "ONE", 1}, {2, "TWO", 2}, {3, "THREE", 3}});
    makeTable(kEntries, detailStructure(), {{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}});
    makeTable(kLabels, detailStructure(), {{2, "x"}, {3, "y"}});
  }
  // Document 2 as a form read it, linked to its entries and labels by ID.
  LinkedDelete documentTwo() {
    return LinkedDelete(kDocs, {qint64(2), QStringLiteral("TWO"), qint64(2)},
                        {{kEntries, QStringLiteral("ID"), qint64(2)}, {kLabels, QStringLiteral("id"), qint64(2)}});
  }
  // The records of every table that exists, in order.
  QList<QList<QVariantList>> contents() {
    QList<QList<QVariantList>> all;
    for (const QString& table : {kDocs, kEntries, kLabels})
      all << (Table(table).exists() ? readAll(table) : QList<QVariantList>());
    return all;
  }
};

TEST_F(LinkedDeleteTest, DeletesTheRecordAndTheRecordsLinkedToItOnly) {
  makeCatalogue();
  tCursor view;  // a form's view, open before the deletion
  ASSERT_TRUE(view.open(kDocs));
  ASSERT_EQ(view.nRecords(), 3);

  LinkedDelete deletion = documentTwo();
  qint64 count = 0;
  ASSERT_TRUE(deletion.check(&count)) << deletion.lastError().message().toStdString();
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(deletion.run()) << deletion.lastError().message().toStdString();

  EXPECT_EQ(readAll(kDocs), (QList<QVariantList>{{1, "ONE", 1}, {3, "THREE", 3}}));
  EXPECT_EQ(readAll(kEntries), (QList<QVariantList>{{1, "a"}, {3, "d"}}));
  EXPECT_EQ(readAll(kLabels), (QList<QVariantList>{{3, "y"}}));
  EXPECT_EQ(view.nRecords(), 2) << "cursors of this process see the deletion";

  EXPECT_FALSE(documentTwo().run()) << "a record that is gone is not deleted twice";
}

struct Refusal {
  const char* name;
  std::function<void(tCursor&, Database&, const QString& labelsPath)> arrange;
  bool checkPasses;  // check() looks without writing and counts no lock of this process
  StatusCode code;
  QString message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class LinkedDeleteRefusal : public LinkedDeleteTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LinkedDeleteRefusal, LeavesEveryTableAsItWas) {
  makeCatalogue();
  tCursor otherCursor;
  Database otherConnection;
  GetParam().arrange(otherCursor, otherConnection, workPath(kLabels));
  const QList<QList<QVariantList>> before = contents();

  LinkedDelete deletion = documentTwo();
  qint64 count = 0;
  EXPECT_EQ(deletion.check(&count), GetParam().checkPasses) << deletion.lastError().message().toStdString();
  EXPECT_FALSE(deletion.run());
  EXPECT_EQ(deletion.lastError().code(), GetParam().code);
  // A lock refusal goes on to say since when the lock is held.
  EXPECT_TRUE(deletion.lastError().message().startsWith(GetParam().message))
      << deletion.lastError().message().toStdString();
  EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedDeleteRefusal,
    ::testing::Values(Refusal{"RecordChangedSinceItWasRead",
                              [](tCursor& cursor, Database&, const QString&) {
                                ASSERT_TRUE(cursor.open(kDocs) && cursor.edit() && cursor.locate(1, 2));
                                ASSERT_TRUE(cursor.setFieldValue(QStringLiteral("Name"), QStringLiteral("CHANGED")));
                                ASSERT_TRUE(cursor.updateRecord());
                              },
                              false, StatusCode::NotFound,
                              QStringLiteral("Another user changed or deleted this record of DOCS.DB")},
                      Refusal{"LinkedRecordLockedByAnotherCursor",
                              [](tCursor& cursor, Database&, const QString&) {
                                ASSERT_TRUE(cursor.open(kEntries) && cursor.edit() && cursor.locate(1, 2) &&
                                            cursor.lockRecord());
                              },
                              true, StatusCode::Locked, LockHolder::self().lockedMessage()},
                      Refusal{"LinkedTableInAnotherConnectionsWriteTransaction",
                              [](tCursor&, Database& db, const QString& labels) {
                                Status status;
                                ASSERT_TRUE(db.open(labels, Database::Mode::ReadWrite, &status));
                                ASSERT_TRUE(db.exec(QStringLiteral("BEGIN IMMEDIATE"), &status));
                              },
                              true, StatusCode::Io, QStringLiteral("LABELS.DB cannot be written: database is locked")},
                      Refusal{"LinkedTableMissing",
                              [](tCursor&, Database&, const QString& labels) { ASSERT_TRUE(QFile::remove(labels)); },
                              false, StatusCode::NotFound, QStringLiteral("Table LABELS.DB does not exist")}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A commit that fails after some files have committed leaves what a crash between
// them would: SQLite commits the master's file first, so either nothing is deleted,
// or the record is gone and a note in its file names the linked records still to
// go, which finishInterrupted then deletes.
TEST_F(LinkedDeleteTest, ACommitThatFailsPartWayIsFinishedLater) {
  TableFaults::install();
  makeCatalogue();
  const QList<QList<QVariantList>> before = contents();

  TableFaults::failAfter(kDocs, TableFaults::Operation::Write);
  EXPECT_FALSE(documentTwo().run());
  EXPECT_EQ(contents(), before) << "the master's file fails first: nothing is deleted";

  TableFaults::failAfter(kLabels, TableFaults::Operation::Write);
  LinkedDelete deletion = documentTwo();
  EXPECT_FALSE(deletion.run());
  EXPECT_TRUE(deletion.lastError().message().startsWith(
      QStringLiteral("The record was deleted, but its linked records are still to be removed")))
      << deletion.lastError().message().toStdString();
  EXPECT_EQ(readAll(kDocs), (QList<QVariantList>{{1, "ONE", 1}, {3, "THREE", 3}}));
  EXPECT_EQ(readAll(kLabels), (QList<QVariantList>{{2, "x"}, {3, "y"}})) << "not yet written";

  TableFaults::clear();
  Status status;
  ASSERT_TRUE(LinkedDelete::finishInterrupted(kDocs, &status)) << status.message().toStdString();
  EXPECT_EQ(readAll(kEntries), (QList<QVariantList>{{1, "a"}, {3, "d"}}));
  EXPECT_EQ(readAll(kLabels), (QList<QVariantList>{{3, "y"}}));

  // The note went with it: a label given to ID 2 afterwards stays.
  tCursor labels;
  ASSERT_TRUE(labels.open(kLabels) && labels.edit() && labels.insertRecord());
  ASSERT_TRUE(labels.setFieldValue(1, 2) && labels.setFieldValue(2, QStringLiteral("later")) && labels.close());
  ASSERT_TRUE(LinkedDelete::finishInterrupted(kDocs, &status));
  EXPECT_EQ(readAll(kLabels), (QList<QVariantList>{{3, "y"}, {2, "later"}}));
}

}  // namespace
}  // namespace host::testing
