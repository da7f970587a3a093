// Tables in a folder on a network file system, on a real sshfs mount: the kind of
// file system is told by its type name, such tables write with a rollback journal
// and never WAL, a WAL file found there is switched back (or refused, never run in
// WAL mode), and two processes still share a table and its record locks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <iostream>
#include <string>

#include "host/session.h"
#include "host/store/folder/folderkind.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/journalmode.h"
#include "host/store/lockholder.h"
#include "host/tables/linkeddelete.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "networkmount.h"

namespace host {
namespace {

bool runsAsRoot() { return geteuid() == 0; }

// Checks how tables behave when their folder is a network mount, from telling the kind of file
// system to sharing records between processes. The fixture makes the mount the session's work
// folder and a local folder its private one, so plain table names land on the mount and :PRIV:
// names on the local disk. Journal modes are read through separate connections, and leftover files
// are looked for by name. For the two-process test the binary starts itself again as a helper, and
// the two take turns over standard input and output, one line for each order.
TEST(FolderKind, FileSystemTypeNamesTellNetworkFromLocal) {
  // The rows also fix that case does not matter (NFS4), that a type counts with or without "fuse."
  // before it (sshfs, glusterfs), and that a name which tells nothing, such as plain fuse or an
  // empty one, is taken as Local.
  const struct {
    const char* type;
    FolderKind kind;
  } cases[] = {
      {"nfs", FolderKind::Nfs},
      {"nfs4", FolderKind::Nfs},
      {"NFS4", FolderKind::Nfs},
      {"cifs", FolderKind::Smb},
      {"smb3", FolderKind::Smb},
      {"sshfs", FolderKind::Sshfs},
      {"fuse.sshfs", FolderKind::Sshfs},
      {"9p", FolderKind::OtherNetwork},
      {"afs", FolderKind::OtherNetwork},
      {"ceph", FolderKind::OtherNetwork},
      {"glusterfs", FolderKind::OtherNetwork},
      {"fuse.glusterfs", FolderKind::OtherNetwork},
      {"lustre", FolderKind::OtherNetwork},
      {"ext4", FolderKind::Local},
      {"xfs", FolderKind::Local},
      {"btrfs", FolderKind::Local},
      {"tmpfs", FolderKind::Local},
      {"overlay", FolderKind::Local},
      {"fuse", FolderKind::Local},
      {"fuseblk", FolderKind::Local},
      {"", FolderKind::Local},
  };
  for (const auto& entry : cases) EXPECT_EQ(folderKindOfType(entry.type), entry.kind) << entry.type;
}

// ID Long Integer, Name Alpha 20.
TableStructure countedStructure() {
  TableStructure structure;
  // IDs may repeat: the linked delete test stores ID 2 twice in ENTRIES.DB.
  structure.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                      {QStringLiteral("Name"), FieldType::Alpha, 20}};
  return structure;
}

// The mode the file is in, read by a connection of its own that changes nothing.
QString modeOfFile(const QString& path) {
  Database db;
  Status status;
  // The text is no journal mode, so a comparison with "delete" or "wal" fails and shows why.
  if (!db.open(path, Database::Mode::ReadWrite, &status)) return QStringLiteral("(cannot open)");
  return journalModeOf(db);
}

class NetworkFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    mount_ = std::make_unique<testing_support::NetworkMount>(temp_.path());
    // Without a mount the tests would run on a local folder and prove nothing, so this is a
    // failure.
    ASSERT_TRUE(mount_->isMounted()) << mount_->error().toStdString();
    ASSERT_TRUE(QDir().mkpath(privDir()));
    Session::current().setWorkDir(mount_->path());
    Session::current().setPrivDir(privDir());
  }
  void TearDown() override {
    // The helper has files open on the mount, so it must have ended before the mount is taken
    // away.
    if (helper_.state() != QProcess::NotRunning) {
      helper_.kill();
      helper_.waitForFinished();
    }
    // Released here because temp_ removes its folder with all its contents when the fixture is
    // destroyed, which comes after TearDown.
    mount_.reset();
  }

  QString privDir() const { return temp_.filePath(QStringLiteral("priv")); }
  QString shared(const QString& file) const { return QDir(mount_->path()).filePath(file); }

  void makeTable(const QString& name, const QList<QVariantList>& rows) {
    Table table(name);
    ASSERT_TRUE(table.create(countedStructure())) << table.lastError().message().toStdString();
    tCursor cursor;
    ASSERT_TRUE(cursor.open(name) && cursor.edit());
    for (const QVariantList& row : rows) {
      // Fields are numbered from 1 and the row's values from 0, so field 1 is row[0].
      ASSERT_TRUE(cursor.insertRecord() && cursor.setFieldValue(1, row[0]) && cursor.setFieldValue(2, row[1]));
      ASSERT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
    }
    // When the last connection to a WAL file closes, SQLite moves the log's content into the main
    // file. The test that copies MOVED.DB on its own depends on that.
    ASSERT_TRUE(cursor.close());
  }

  void expectNoWalFiles(const QString& path) {
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << path.toStdString();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm"))) << path.toStdString();
  }

  // The second process: this binary on NetworkHelper.*, in the same folders. With
  // a machine name, it runs as on another machine: under that host name, and under a
  // process number that no process of this machine has (namespaces of its own).
  void startHelper(const QString& machine = QString()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENNET_TEST_HELPER"), QStringLiteral("writer"));
    environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), mount_->path());
    environment.insert(QStringLiteral("QUENNET_TEST_PRIVDIR"), privDir() + QStringLiteral("-helper"));
    helper_.setProcessEnvironment(environment);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString filter = QStringLiteral("--gtest_filter=NetworkHelper.*");
    if (machine.isEmpty()) {
      helper_.start(self, {filter});
    } else {
      // The shell forks the helper after setting the number the next process takes;
      // it reads its orders through descriptor 3, as a job in the background would
      // read nothing.
      helper_.start(QStringLiteral("unshare"),
                    {QStringLiteral("--uts"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                     QStringLiteral("--mount-proc"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("hostname \"$1\" && echo \"$2\" > /proc/sys/kernel/ns_last_pid && exec 3<&0 && "
                                    "{ \"$3\" \"$4\" <&3 3<&- & wait $!; }"),
                     QStringLiteral("sh"), machine, QString::number(kForeignPid - 1), self, filter});
    }
    ASSERT_TRUE(helper_.waitForStarted());
  }
  // The process number of the helper on another machine: beyond any this machine gives.
  static constexpr qint64 kForeignPid = 4000001;
  QString readHelperLine() {
    while (!helper_.canReadLine()) {
      if (!helper_.waitForReadyRead(20000)) return QStringLiteral("(no answer)");
    }
    const QString line = QString::fromUtf8(helper_.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1String("Note:")) ||
        line.startsWith(QLatin1String("Running")))
      return readHelperLine();
    return line;
  }
  QString tell(const char* order) {
    helper_.write(order);
    helper_.write("\n");
    helper_.waitForBytesWritten();
    return readHelperLine();
  }

  // Members are destroyed in reverse order, so the folder outlives the mount and the process.
  QTemporaryDir temp_;
  std::unique_ptr<testing_support::NetworkMount> mount_;
  QProcess helper_;
};

TEST_F(NetworkFolderTest, TheMountIsTakenForANetworkFolderAndTheTemporaryFolderIsNot) {
  EXPECT_EQ(folderKind(mount_->path()), FolderKind::Sshfs);
  EXPECT_EQ(folderKind(shared(QStringLiteral("TABLE.DB"))), FolderKind::Sshfs) << "a file's folder counts";
  EXPECT_EQ(folderKind(privDir()), FolderKind::Local);
}

TEST_F(NetworkFolderTest, TablesThereWriteWithARollbackJournalAndLocalOnesWithWal) {
  makeTable(QStringLiteral("PEOPLE.DB"), {{1, "one"}, {2, "two"}});
  makeTable(QStringLiteral(":PRIV:LOCAL.DB"), {{1, "one"}});
  tCursor cursor;  // kept open while it writes: a WAL file would have its -wal and -shm now
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")) && cursor.edit());
  ASSERT_TRUE(cursor.insertRecord() && cursor.setFieldValue(1, 3) && cursor.updateRecord());
  tCursor local;
  ASSERT_TRUE(local.open(QStringLiteral(":PRIV:LOCAL.DB")) && local.edit());
  ASSERT_TRUE(local.insertRecord() && local.setFieldValue(1, 3) && local.updateRecord());

  const QString path = shared(QStringLiteral("PEOPLE.DB"));
  EXPECT_EQ(modeOfFile(path), QStringLiteral("delete"));
  expectNoWalFiles(path);
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal"))) << "the journal goes with each commit";
  // The same kind of write to a local table gives WAL, so the difference comes from the folder.
  EXPECT_EQ(modeOfFile(QDir(privDir()).filePath(QStringLiteral("LOCAL.DB"))), QStringLiteral("wal"));
  // Two records made at the start and the one inserted here.
  EXPECT_EQ(cursor.nRecords(), 3);
}

TEST_F(NetworkFolderTest, AWalFileIsSwitchedBackOnlyWhenNobodyElseHasItOpen) {
  // A table that was used on a local disk is a WAL file; it is then copied to the share.
  makeTable(QStringLiteral(":PRIV:MOVED.DB"), {{1, "one"}});
  const QString path = shared(QStringLiteral("MOVED.DB"));
  ASSERT_TRUE(QFile::copy(QDir(privDir()).filePath(QStringLiteral("MOVED.DB")), path));
  // WAL mode is recorded in the database file, so the copy brings it along; without it the rest of
  // the test would have nothing to switch.
  ASSERT_EQ(modeOfFile(path), QStringLiteral("wal"));

  {
    Database other;  // another program that reads the file in WAL mode and stays
    Status status;
    ASSERT_TRUE(other.open(path, Database::Mode::ReadWrite, &status));
    // SQLite does not read the file until a statement needs it, so a real query is run to make
    // this connection a user of the WAL.
    Statement read(other, QStringLiteral("SELECT count(*) FROM records"));
    ASSERT_TRUE(read.step());
    // This ends the read but not the connection; an open connection is enough to keep the mode
    // from being switched, as that needs the file exclusively.
    read.reset();
    tCursor refused;
    EXPECT_FALSE(refused.open(QStringLiteral("MOVED.DB")));
    EXPECT_EQ(refused.lastError().code(), StatusCode::Locked);
    EXPECT_EQ(refused.errorText(),
              QStringLiteral("Table MOVED.DB in the network folder %1 is in WAL mode, which is not safe on a network "
                             "share,\nand cannot be switched to a rollback journal now: another user or program has "
                             "it open (database is locked).\nClose Quennet wherever else the catalogue is open, then "
                             "open it again.")
                  .arg(mount_->path()));
    EXPECT_EQ(journalModeOf(other), QStringLiteral("wal")) << "the refused connection changed nothing";
  }
  // The other connection closed at the end of the block, so the same open now switches the file,
  // and the one record is still there.
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("MOVED.DB"))) << cursor.errorText().toStdString();
  EXPECT_EQ(cursor.nRecords(), 1);
  ASSERT_TRUE(cursor.edit() && cursor.insertRecord() && cursor.setFieldValue(1, 2) && cursor.updateRecord());
  EXPECT_EQ(modeOfFile(path), QStringLiteral("delete"));
  expectNoWalFiles(path);
}

TEST_F(NetworkFolderTest, TwoProcessesShareATableAndItsRecordLocks) {
  makeTable(QStringLiteral("COUNTER.DB"), {{57, "counter"}});
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")) && cursor.edit());
  startHelper();
  ASSERT_EQ(readHelperLine(), QStringLiteral("ready"));  // it added record 58 and locks record 57

  EXPECT_EQ(cursor.nRecords(), 2) << "the other process's record is seen";
  ASSERT_TRUE(cursor.locate(1, 58));
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("by helper"));
  ASSERT_TRUE(cursor.home());
  EXPECT_FALSE(cursor.lockRecord());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::Locked);
  EXPECT_TRUE(cursor.errorText().startsWith(LockHolder::self().lockedMessage())) << cursor.errorText().toStdString();
  EXPECT_TRUE(cursor.errorText().contains(QSysInfo::machineHostName()));

  ASSERT_EQ(tell("post"), QStringLiteral("posted"));  // writes 58 into record 57 and frees it
  ASSERT_TRUE(cursor.home());
  ASSERT_TRUE(cursor.lockRecord()) << cursor.errorText().toStdString();
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("posted by helper"));
  ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("mine")) && cursor.updateRecord());
  EXPECT_EQ(tell("read"), QStringLiteral("mine")) << "and the other process sees this one's post";
  tell("quit");
  helper_.waitForFinished();
  expectNoWalFiles(shared(QStringLiteral("COUNTER.DB")));
}

// A lock that a process on another machine holds is never taken over, though no
// process of its number runs here: only the machine that holds it can tell that it died.
TEST_F(NetworkFolderTest, ALockOfAnotherMachineHoldsThoughItsProcessNumberDoesNotRunHere) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to run a process under a host name of its own (unshare)";
  ASSERT_FALSE(processIsRunning(kForeignPid));
  makeTable(QStringLiteral("COUNTER.DB"), {{57, "counter"}});
  startHelper(QStringLiteral("othermachine"));
  ASSERT_EQ(readHelperLine(), QStringLiteral("ready")) << helper_.readAllStandardError().toStdString();

  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")) && cursor.edit());
  ASSERT_TRUE(cursor.locate(1, 57));
  EXPECT_FALSE(cursor.lockRecord());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::Locked);
  EXPECT_TRUE(cursor.errorText().startsWith(
      QStringLiteral("Record is locked by %1 on othermachine").arg(LockHolder::self().user)))
      << cursor.errorText().toStdString();
  ASSERT_EQ(tell("post"), QStringLiteral("posted"));  // freed by its holder, the lock is free
  ASSERT_TRUE(cursor.locate(1, 57));
  EXPECT_TRUE(cursor.lockRecord()) << cursor.errorText().toStdString();
  tell("quit");
  helper_.waitForFinished();
}

// The helper of the test above: adds record 58, takes the lock of record 57 in edit
// mode, prints "ready", then obeys: "post" changes and frees record 57, "read" prints
// record 57's Name as the file holds it now, "quit" ends.
TEST(NetworkHelper, WriteAndLockForTheParentTest) {
  // In an ordinary run the variable is not set and the test skips itself.
  if (qEnvironmentVariable("QUENNET_TEST_HELPER") != QLatin1String("writer"))
    GTEST_SKIP() << "runs only as the second process of the network folder tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  QDir().mkpath(qEnvironmentVariable("QUENNET_TEST_PRIVDIR"));
  Session::current().setPrivDir(qEnvironmentVariable("QUENNET_TEST_PRIVDIR"));
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("COUNTER.DB")) && cursor.edit());
  // Posted before "ready" is printed, since the parent counts the records as soon as it reads that
  // line.
  ASSERT_TRUE(cursor.insertRecord() && cursor.setFieldValue(1, 58) &&
              cursor.setFieldValue(2, QStringLiteral("by helper")) && cursor.updateRecord());
  ASSERT_TRUE(cursor.locate(1, 57));
  // std::endl flushes; output to a pipe is buffered, and the parent would otherwise wait for a
  // line that has not been sent.
  std::cout << (cursor.lockRecord() ? "ready" : "failed") << std::endl;
  std::string line;
  // The loop also ends when the parent closes the pipe, so the helper does not stay behind without
  // it.
  while (std::getline(std::cin, line)) {
    if (line == "post") {
      // No updateRecord is needed: unlockRecord posts the changed field as it frees the record.
      const bool ok = cursor.setFieldValue(2, QStringLiteral("posted by helper")) && cursor.unlockRecord();
      std::cout << (ok ? "posted" : "refused") << std::endl;
    } else if (line == "read") {
      // A cursor opened for each "read" takes the value from the file, not from what the long-open
      // cursor last held.
      tCursor fresh;
      const bool ok = fresh.open(QStringLiteral("COUNTER.DB")) && fresh.locate(1, 57);
      std::cout << (ok ? fresh.fieldValue(2).toString().toStdString() : "(not found)") << std::endl;
    } else if (line == "quit") {
      break;
    }
  }
}

TEST_F(NetworkFolderTest, ALinkedDeleteRemovesTheRecordAndItsLinkedOnesInOneCommit) {
  makeTable(QStringLiteral("DOCS.DB"), {{1, "one"}, {2, "two"}});
  makeTable(QStringLiteral("ENTRIES.DB"), {{1, "a"}, {2, "b"}, {2, "c"}});
  // The record is given by its field values, 2 and "two"; the linked ones are those in ENTRIES.DB
  // whose ID is 2, that is b and c.
  LinkedDelete deletion(QStringLiteral("DOCS.DB"), {qint64(2), QStringLiteral("two")},
                        {{QStringLiteral("ENTRIES.DB"), QStringLiteral("ID"), qint64(2)}});
  ASSERT_TRUE(deletion.run()) << deletion.lastError().message().toStdString();
  tCursor docs, entries;
  ASSERT_TRUE(docs.open(QStringLiteral("DOCS.DB")) && entries.open(QStringLiteral("ENTRIES.DB")));
  // One of two documents is left, and one of three entries.
  EXPECT_EQ(docs.nRecords(), 1);
  EXPECT_EQ(entries.nRecords(), 1);
  // The whole folder is listed, so a leftover file of whatever name would show. Sorting by name
  // makes the order fixed for the comparison.
  const QStringList left = QDir(mount_->path()).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(left, (QStringList{QStringLiteral("DOCS.DB"), QStringLiteral("ENTRIES.DB")}))
      << "no -wal, -journal or super-journal is left";
}

}  // namespace
}  // namespace host
