// Backup of a catalogue folder into a folder or a .zip file, and restoring it into a
// new folder: what is still only in a -wal file is in the backup, a backup taken
// while another process adds records never holds a record above its counter, the
// zip file reads back with Python's zipfile, and a damaged backup restores nothing.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include "app/transferlayout.h"
#include "host/store/folder/internal/database.h"
#include "host/tables/tcursor.h"
#include "host/transfer/backup.h"
#include "tests/app/transfer/transferfixture.h"

namespace transfer_testing {
namespace {

// With the search log and the saved searches, which a backup carries as any table.
const QStringList kTables = {"AUTONUM.DB",  "ITEMTYPE.DB", "KEYWORDS.DB", "MANULIST.DB", "ONERECRD.DB",
                             "SEARCHES.DB", "SRCHHIT2.DB", "SRCHHITS.DB", "SRCHLOG.DB",  "SRCHTEMP.DB",
                             "SRCHTMP2.DB", "TAVOKEYS.DB", "TAVOMAIN.DB", "TAVOMANU.DB", "TAVONAME.DB"};

class BackupTest : public TransferTest {
 protected:
  // Replaces manifest_ and error_ whether or not the backup succeeds, so a refused backup also
  // overwrites the manifest of an earlier good one.
  bool backUp(const QString& destination) {
    host::CatalogueBackup backup(catalogueLayout());
    const bool ok = backup.make(catalogue_, destination);
    manifest_ = backup.manifest();
    error_ = backup.lastError().message();
    return ok;
  }
  // Leaves manifest_ as the last backUp set it; only error_ follows the restore.
  bool restore(const QString& backup, const QString& folder) {
    host::CatalogueBackup restorer(catalogueLayout());
    const bool ok = restorer.restore(backup, folder, catalogueTableNames());
    error_ = restorer.lastError().message();
    return ok;
  }
  // Every table of the catalogue the session points at.
  QMap<QString, QStringList> contents() {
    // Keyed by table name, so two catalogues compare equal only when each table gives the same
    // lines in the same order.
    QMap<QString, QStringList> all;
    for (const QString& table : kTables) all[table] = tableLines(table);
    return all;
  }
  // Returns -1 for a table the manifest does not list, which keeps it apart from a listed table
  // with 0 records.
  qint64 recordsIn(const QString& manifestFile) const {
    for (const host::BackupManifest::Table& table : manifest_.tables)
      if (table.file == manifestFile) return table.records;
    return -1;
  }

  host::BackupManifest manifest_;
  QString error_;
};

// One number read from a table file with SQL of its own, apart from the host.
qint64 sqlNumber(const QString& file, const QString& sql) {
  // Opened read-only, so that checking a file cannot change its records. A failed open and a query
  // without a row both give -1, which no count can be mistaken for.
  host::Database db;
  host::Status status;
  if (!db.open(file, host::Database::Mode::ReadOnly, &status)) return -1;
  host::Statement statement(db, sql);
  return statement.step() ? statement.integer(0) : -1;
}

TEST_F(BackupTest, TheBackupHoldsRecordsThatAreStillOnlyInTheWalFile) {
  if (onServerStore()) GTEST_SKIP() << "a backup of a catalogue folder's files";
  host::tCursor writer;  // kept open, so SQLite does not fold the -wal file into the table file
  ASSERT_TRUE(writer.open(QStringLiteral("TAVOMAIN.DB")) && writer.edit());
  // Adds three records with 1, 2 and 3 in the first field, leaving the writer open in edit mode
  // for the rest of the test.
  for (qint64 id : {1, 2, 3})
    ASSERT_TRUE(writer.insertRecord() && writer.setFieldValue(1, id) && writer.updateRecord());
  const QString table = QDir(catalogue_).filePath(QStringLiteral("TAVOMAIN.DB"));
  // Confirms the premise before anything is built on it: the writes did reach a -wal file.
  ASSERT_GT(QFileInfo(table + QStringLiteral("-wal")).size(), 0);

  // Copying the table file by hand misses them.
  const QString byHand = path(QStringLiteral("byhand.DB"));
  // The copy has no -wal file beside it, so SQLite sees only the main file. The count below is 0
  // and not -1 because the records table itself is already in there.
  ASSERT_TRUE(QFile::copy(table, byHand));
  EXPECT_EQ(sqlNumber(byHand, QStringLiteral("SELECT count(*) FROM records")), 0);

  // The writer still has the table open here, so the backup has to work beside an open user of the
  // same file.
  ASSERT_TRUE(backUp(path(QStringLiteral("backup")))) << error_.toStdString();
  EXPECT_EQ(sqlNumber(path(QStringLiteral("backup/TAVOMAIN.DB")), QStringLiteral("SELECT count(*) FROM records")), 3);
  EXPECT_EQ(recordsIn(QStringLiteral("TAVOMAIN.DB")), 3);
  // The copied table must be complete by itself: the 3 records counted above come from the .DB
  // file alone.
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("backup/TAVOMAIN.DB-wal"))));
}

TEST_F(BackupTest, AZipBackupReadsBackAndRestoresIntoANewFolderTableForTable) {
  if (onServerStore()) GTEST_SKIP() << "a backup of a catalogue folder's files";
  addDocuments(awkwardDocuments());
  // The documents just added have IDs 1, 2 and 7, so 8 is the first number above them. The same 8
  // is expected in the manifest.
  setCounterValue(8);
  // Taken now because contents() follows the session, which moves to the restored folder further
  // down.
  const QMap<QString, QStringList> original = contents();
  const QString zip = path(QStringLiteral("catalogue-backup.zip"));
  ASSERT_TRUE(backUp(zip)) << error_.toStdString();

  const QJsonObject read = readBack(QStringLiteral("zip"), zip);
  EXPECT_TRUE(read.value(QStringLiteral("bad")).isNull());
  QStringList names;
  for (const QJsonValue& name : read.value(QStringLiteral("names")).toArray()) names << name.toString();
  // The archive holds two files that are not tables. They are appended to a copy, since kTables is
  // constant.
  QStringList expected = QStringList(kTables) << "OneRecrd.RDL"
                                              << "manifest.json";
  // Sorting both lists leaves the order inside the archive out of the comparison, while a missing,
  // extra or doubled file still shows.
  names.sort();
  expected.sort();
  EXPECT_EQ(names, expected);
  const QJsonObject manifest = read.value(QStringLiteral("manifest")).toObject();
  EXPECT_EQ(manifest[QStringLiteral("counter")][QStringLiteral("value")].toInt(), 8);
  EXPECT_EQ(manifest[QStringLiteral("catalogue")].toString(), QDir::toNativeSeparators(catalogue_));
  // The map is for looking up counts by file; the list keeps the sequence of the manifest, which a
  // map sorted by key would lose.
  QMap<QString, int> records;
  QStringList order;
  for (const QJsonValue& table : manifest[QStringLiteral("tables")].toArray()) {
    records[table[QStringLiteral("file")].toString()] = table[QStringLiteral("records")].toInt();
    order << table[QStringLiteral("file")].toString();
  }
  EXPECT_EQ(records.value(QStringLiteral("TAVOMAIN.DB")), 3);
  EXPECT_EQ(records.value(QStringLiteral("TAVONAME.DB")), 3);
  EXPECT_EQ(records.value(QStringLiteral("ITEMTYPE.DB")), 23);
  // The documents come before the counter. With tables copied in that order, a record added in
  // between can only leave the saved counter too high, which does no harm. The other way round, a
  // counter saved as 8 could be followed by a copy of TAVOMAIN.DB that already holds record 8.
  EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"TAVOMAIN.DB", "AUTONUM.DB"}));

  const QString restored = path(QStringLiteral("restored"));
  ASSERT_TRUE(restore(zip, restored)) << error_.toStdString();
  // From here on contents() and the cursor below read the restored tables instead of the
  // originals.
  useCatalogue(restored);
  EXPECT_EQ(contents(), original);
  EXPECT_TRUE(QFile::exists(QDir(restored).filePath(QStringLiteral("OneRecrd.RDL"))));
  // The restored catalogue is one to work in: New Item's lock and numbering work on it.
  host::tCursor counter;
  EXPECT_TRUE(counter.open(QStringLiteral("AUTONUM")) && counter.edit() && counter.lockRecord());
}

TEST_F(BackupTest, ADamagedOrIncompleteBackupRestoresNothing) {
  if (onServerStore()) GTEST_SKIP() << "a backup of a catalogue folder's files";
  addDocuments(awkwardDocuments());
  const QString folder = path(QStringLiteral("backup"));
  ASSERT_TRUE(backUp(folder)) << error_.toStdString();
  // The second attempt must be refused because the folder exists, and the first backup stays in
  // place for the damage done below.
  EXPECT_FALSE(backUp(folder));
  EXPECT_EQ(error_, QDir::toNativeSeparators(folder) +
                        QStringLiteral(" exists already: a backup goes into a new folder or .zip file"));

  const QString manifestPath = QDir(folder).filePath(QStringLiteral("manifest.json"));
  const QByteArray manifest = fileBytes(manifestPath);
  // The damage adds up: the cases run in this order on one backup folder and nothing is put back
  // between them. Each reason must therefore be the one reported with the earlier damage still
  // present, which is why the missing manifest comes last.
  const struct {
    const char* name;
    // Returns void because an ASSERT macro leaves its function with a plain return. A failed
    // ASSERT inside a case ends only that lambda, not the test.
    std::function<void()> damage;
    QString reason;
  } cases[] = {
      {"a record missing",
       [&] {
         // Local to the lambda, so the file is closed again before restore reads it.
         host::Database db;
         host::Status status;
         ASSERT_TRUE(
             db.open(QDir(folder).filePath(QStringLiteral("TAVONAME.DB")), host::Database::Mode::ReadWrite, &status));
         // Removes one record of three and leaves a valid SQLite file, so only the comparison with
         // the manifest's count can reveal the loss.
         ASSERT_TRUE(
             db.exec(QStringLiteral("DELETE FROM records WHERE rowid = (SELECT max(rowid) FROM records)"), &status));
       },
       QStringLiteral("The backup's TAVONAME.DB holds 2 records, its manifest says 3")},
      {"a table missing", [&] { QFile::remove(QDir(folder).filePath(QStringLiteral("TAVONAME.DB"))); },
       QStringLiteral("The backup's TAVONAME.DB cannot be read")},
      {"no manifest", [&] { QFile::remove(manifestPath); },
       QDir::toNativeSeparators(folder) + QStringLiteral(" is no catalogue backup: it has no manifest.json")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    // The same target serves every case, which works only as long as each refusal leaves nothing
    // behind.
    const QString target = path(QStringLiteral("restored"));
    EXPECT_FALSE(restore(folder, target));
    EXPECT_EQ(error_, c.reason);
    EXPECT_FALSE(QFile::exists(target));
    // The wildcard also finds a half-built folder left beside the target under a longer name that
    // begins the same way.
    EXPECT_EQ(QDir(root_.path()).entryList({QStringLiteral("restored*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
  }
}

TEST_F(BackupTest, BackupsTakenWhileAnotherProcessAddsNewItemsNeverHoldARecordAboveTheCounter) {
  if (onServerStore()) GTEST_SKIP() << "a backup of a catalogue folder's files";
  const int presses = 150;
  QFile script(path(QStringLiteral("newitems.script")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("open XavDesk.FDL\n");
  // One push for each record: the last check on the table expects exactly this many lines.
  for (int i = 0; i < presses; ++i) script.write("push \"New Item\"\n");
  script.close();
  QProcess driver;
  // A separate process, so that the backup meets another program's writes and locks and not just a
  // second cursor in this one.
  driver.start(QStringLiteral(QUENNET_EXE),
               {QStringLiteral("--workdir"), catalogue_, QStringLiteral("--privdir"),
                path(QStringLiteral("driver-private")), QStringLiteral("drive"), script.fileName()});
  ASSERT_TRUE(driver.waitForStarted());
  int backups = 0;
  int whileAdding = 0;
  // Runs until the driver has ended and at least two backups are done, so that a quick driver
  // cannot leave the loop without any.
  while (driver.state() != QProcess::NotRunning || backups < 2) {
    // The number is raised after use: the first folder is backup0, while the messages below
    // already call it backup 1.
    const QString folder = path(QStringLiteral("backup%1").arg(backups++));
    ASSERT_TRUE(backUp(folder)) << error_.toStdString();
    const QString main = QDir(folder).filePath(QStringLiteral("TAVOMAIN.DB"));
    const qint64 records = sqlNumber(main, QStringLiteral("SELECT count(*) FROM records"));
    // max over an empty table is NULL; coalesce turns it into 0, so a backup taken before the
    // first record still compares with the counter.
    const qint64 highest = sqlNumber(main, QStringLiteral("SELECT coalesce(max(ID), 0) FROM records"));
    const qint64 counter = sqlNumber(QDir(folder).filePath(QStringLiteral("AUTONUM.DB")),
                                     QStringLiteral("SELECT SequenceNo FROM records"));
    // Strictly below, because the counter stands past the numbers in use: with a highest ID of 41
    // it has to be at least 42.
    EXPECT_LT(highest, counter) << "backup " << backups;
    EXPECT_EQ(counter, manifest_.counter);
    // Only a backup with some but not all of the 150 records was surely taken in the middle of the
    // adding.
    if (records > 0 && records < presses) ++whileAdding;
    QDir(folder).removeRecursively();
    // Waits at most 5 ms. The call also lets QProcess notice that the driver has ended, since this
    // loop runs no event loop that would do so.
    driver.waitForFinished(5);
  }
  EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
  EXPECT_EQ(tableLines(QStringLiteral("TAVOMAIN.DB")).size(), presses);
  // Without this the test could pass on backups taken only before or after the adding, which prove
  // nothing about the two running together.
  EXPECT_GT(whileAdding, 0) << "no backup was taken while the records were being added";
}

// On a server there are no table files to copy: the backup is refused, saying to use
// pg_dump, and nothing is written.
TEST_F(BackupTest, ACatalogueOnAServerIsNotBackedUpAndTheUserIsToldHowToBackItUp) {
  if (!onServerStore()) GTEST_SKIP() << "a case of a catalogue on a server";
  addDocuments(awkwardDocuments());
  // Both kinds of destination are tried, since a refusal must come before either a folder or a
  // .zip file is created.
  for (const QString& destination : {path(QStringLiteral("backup")), path(QStringLiteral("backup.zip"))}) {
    EXPECT_FALSE(backUp(destination));
    EXPECT_TRUE(error_.contains(QStringLiteral("back it up with pg_dump"))) << error_.toStdString();
    EXPECT_TRUE(manifest_.tables.isEmpty());
    EXPECT_FALSE(QFile::exists(destination));
  }
  // Looks for leftovers under longer names too, not just for the two destinations themselves.
  EXPECT_EQ(QDir(root_.path()).entryList({QStringLiteral("backup*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

}  // namespace
}  // namespace transfer_testing
