// Tables on disks that fail: a table file that is missing, unreadable, cut short or
// damaged is told from an empty table; a read-only file or folder opens for reading
// and refuses every change; and the temporary files of processes that died part-way
// are cleared from the private folder.

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>

#include "deadprocess.h"
#include "host/messages/messages.h"
#include "host/qbe/query.h"
#include "host/session.h"
#include "host/store/folder/internal/privatefolder.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/table.h"
#include "host/tables/tablehealth.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

using Rows = QList<QVariantList>;

const Rows kPeople = {
    {10LL, QStringLiteral("Alice"), 1LL}, {20LL, QStringLiteral("Bob"), 2LL}, {30LL, QStringLiteral("Carol"), 3LL}};

bool runsAsRoot() { return ::geteuid() == 0; }

class TableFaultTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    TableHealth::forget();
    makeTable(QStringLiteral("PEOPLE.DB"), peopleStructure(KeyKind::Unique), kPeople);
  }
  void TearDown() override { TableFaults::clear(); }

  // A table of n records, large enough to span many pages: filled as a work table
  // (no sync) and copied into the working directory.
  void makeLargeTable(const QString& name, int n) {
    const QString scratch = QStringLiteral(":PRIV:") + name;
    makeTable(scratch, peopleStructure(KeyKind::Unique));
    {
      tCursor cursor;
      ASSERT_TRUE(cursor.open(scratch));
      ASSERT_TRUE(cursor.edit());
      for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(cursor.insertRecord());
        ASSERT_TRUE(cursor.setFieldValue(1, i));
        ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("name number %1").arg(i)));
      }
      ASSERT_TRUE(cursor.close());
    }
    Table table(scratch);
    ASSERT_TRUE(table.copy(name)) << table.lastError().message().toStdString();
  }
};

// ---------------------------------------------------------------------------
// Missing, unreadable and damaged tables

struct HealthCase {
  const char* name;
  std::function<void(const QString& path)> spoil;  // what befalls the table file
  const char* reason;                              // a part of the message
  bool needsNonRoot = false;                       // root reads any file
};

void PrintTo(const HealthCase& c, std::ostream* os) { *os << c.name; }

void overwrite(const QString& path, qint64 at, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(at);
  file.write(bytes);
}

const HealthCase kHealthCases[] = {
    {"Missing", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, "does not exist\nin "},
    {"Garbage",
     [](const QString& path) {
       QFile file(path);
       ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
       file.write(QByteArray(30000, 'x'));
     },
     "is damaged:\nfile is not a database"},
    {"CutShort", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 20000)); },
     "is damaged:\nthe file is cut short"},
    // Pages in the middle overwritten, the size kept: only SQLite's quick check sees it.
    {"PagesOverwritten", [](const QString& path) { overwrite(path, 4096 * 8, QByteArray(4096 * 4, '\x5a')); },
     "is damaged:\n"},
    {"FolderInItsPlace",
     [](const QString& path) {
       ASSERT_TRUE(QFile::remove(path));
       ASSERT_TRUE(QDir().mkpath(path));
     },
     "cannot be read:\n"},
    {"NoReadPermission", [](const QString& path) { ASSERT_TRUE(QFile::setPermissions(path, {})); }, "cannot be read:\n",
     true},
};

class TableHealthCases : public TableFaultTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(TableHealthCases, ATableThatIsNotWholeIsReportedOnceByNameAndReason) {
  const HealthCase& c = GetParam();
  if (c.needsNonRoot && runsAsRoot()) GTEST_SKIP() << "running as root, every file can be read";
  makeLargeTable(QStringLiteral("BIG.DB"), 3000);
  c.spoil(workPath(QStringLiteral("BIG.DB")));
  Status why;

  EXPECT_FALSE(TableHealth::check(QStringLiteral("BIG.DB"), &why));
  EXPECT_TRUE(why.message().startsWith(QStringLiteral("Table BIG.DB "))) << why.message().toStdString();
  EXPECT_TRUE(why.message().contains(QString::fromUtf8(c.reason))) << why.message().toStdString();
  // A damaged file says what to do next: restore a backup, or the file from a copy.
  if (QString::fromUtf8(c.reason).contains(QStringLiteral("is damaged"))) {
    EXPECT_TRUE(why.message().contains(QStringLiteral("\nquennet init NEWFOLDER --from BACKUP\n")))
        << why.message().toStdString();
    EXPECT_TRUE(why.message().contains(QStringLiteral("put back BIG.DB from a copy of the folder")))
        << why.message().toStdString();
  }

  RecordingSink sink;
  setMessageSink(&sink);
  EXPECT_FALSE(TableHealth::checkAndReport(QStringLiteral("BIG.DB")));
  EXPECT_FALSE(TableHealth::checkAndReport(QStringLiteral("BIG.DB")));  // said once
  EXPECT_TRUE(TableHealth::checkAndReport(QStringLiteral("PEOPLE.DB")));
  setMessageSink(nullptr);
  ASSERT_EQ(sink.entries().size(), 1);
  EXPECT_EQ(sink.entries()[0].title, QStringLiteral("ERROR"));
  EXPECT_EQ(sink.entries()[0].text, why.message());
}

INSTANTIATE_TEST_SUITE_P(Spoilt, TableHealthCases, ::testing::ValuesIn(kHealthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The quick check runs once per file; a file replaced by a copy is checked afresh.
TEST_F(TableFaultTest, ADamagedTableReplacedByAWholeOneIsWholeAgain) {
  makeLargeTable(QStringLiteral("BIG.DB"), 3000);
  overwrite(workPath(QStringLiteral("BIG.DB")), 4096 * 8, QByteArray(4096 * 4, '\x5a'));
  EXPECT_FALSE(TableHealth::check(QStringLiteral("BIG.DB"), nullptr));
  Table whole(QStringLiteral("PEOPLE.DB"));
  ASSERT_TRUE(whole.copy(QStringLiteral("BIG.DB"))) << whole.lastError().message().toStdString();
  EXPECT_TRUE(TableHealth::check(QStringLiteral("BIG.DB"), nullptr));
}

// ---------------------------------------------------------------------------
// Read-only files and folders

// What a read-only catalogue must do, checked in this process or in a helper
// process of another user: the records read as they are, every change is refused at
// once, and a copy into the (writable) private folder works.
void expectReadOnlyTable(const QString& table) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(table)) << cursor.errorText().toStdString();
  EXPECT_EQ(cursor.nRecords(), 3);
  ASSERT_TRUE(cursor.locate(1, 20));
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Bob"));
  ASSERT_TRUE(cursor.edit());
  const std::pair<const char*, std::function<bool()>> changes[] = {
      {"setFieldValue", [&] { return cursor.setFieldValue(2, QStringLiteral("Robert")); }},
      {"insertRecord", [&] { return cursor.insertRecord(); }},
      {"deleteRecord", [&] { return cursor.deleteRecord(); }},
      {"lockRecord", [&] { return cursor.lockRecord(); }},
      {"empty", [&] { return cursor.empty(); }},
  };
  for (const auto& [name, change] : changes) {
    EXPECT_FALSE(change()) << name;
    EXPECT_EQ(cursor.lastError().code(), StatusCode::ReadOnly) << name;
    EXPECT_EQ(cursor.errorText(), QStringLiteral("The catalogue is read-only")) << name;
  }
  EXPECT_FALSE(cursor.hasPendingRecord());
  EXPECT_TRUE(cursor.close());

  Table source(table);
  ASSERT_TRUE(source.copy(QStringLiteral(":PRIV:COPY.DB"))) << source.lastError().message().toStdString();
  tCursor copy;
  ASSERT_TRUE(copy.open(QStringLiteral(":PRIV:COPY.DB")));
  EXPECT_EQ(copy.nRecords(), 3);
}

TEST_F(TableFaultTest, AReadOnlyFolderIsReadAndRefusesEveryChange) {
  TableFaults::setReadOnlyFolder(workPath(QString()), true);
  expectReadOnlyTable(QStringLiteral("PEOPLE.DB"));
  Table fresh(QStringLiteral("FRESH.DB"));
  EXPECT_FALSE(fresh.create(peopleStructure(KeyKind::None)));
  EXPECT_FALSE(fresh.exists());
  TableFaults::setReadOnlyFolder(workPath(QString()), false);
  EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")), kPeople);

  // A work table on a read-only private folder names itself.
  makeTable(QStringLiteral(":PRIV:HITS.DB"), peopleStructure(KeyKind::None), {{1, "one", 1}});
  TableFaults::setReadOnlyFolder(privPath(QString()), true);
  tCursor hits;
  ASSERT_TRUE(hits.open(QStringLiteral(":PRIV:HITS.DB")));
  EXPECT_FALSE(hits.empty());
  EXPECT_EQ(hits.errorText(), QStringLiteral("Table :PRIV:HITS.DB is read-only"));
}

// The helper: QUENNET_TEST_HELPER is "readonly"; the working directory holds PEOPLE.DB
// on a read-only file or folder. Its exit status is the parent's verdict.
TEST(ReadOnlyHelper, ReadsTheTableAndRefusesEveryChange) {
  if (qEnvironmentVariable("QUENNET_TEST_HELPER") != QLatin1String("readonly"))
    GTEST_SKIP() << "runs only as the second process of the read-only tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  Session::current().setPrivDir(qEnvironmentVariable("QUENNET_TEST_PRIVDIR"));
  expectReadOnlyTable(QStringLiteral("PEOPLE.DB"));
}

struct PermissionCase {
  const char* name;
  bool folder;  // the folder is read-only (else the table's file)
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyPermissionCases : public TableFaultTest, public ::testing::WithParamInterface<PermissionCase> {};

// chmod on real files. Root writes whatever the permissions say, so then the helper
// runs as the user "nobody" (setpriv), for whom they hold.
TEST_P(ReadOnlyPermissionCases, AWriteProtectedWalTableIsReadAndRefusesEveryChange) {
  QStringList command{testBinary(), QStringLiteral("--gtest_filter=ReadOnlyHelper.*")};
  if (runsAsRoot()) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) GTEST_SKIP() << "running as root without setpriv: no user for whom chmod holds";
    command = QStringList{setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups")} +
              command;
  }
  // The table has been used, so it is a WAL file; its -wal and -shm went with the
  // last connection.
  const QString file = workPath(QStringLiteral("PEOPLE.DB"));
  ASSERT_FALSE(QFile::exists(file + QStringLiteral("-shm")));
  const auto readOnly =
      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
  const auto all = readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  ASSERT_TRUE(QFile::setPermissions(dir_.path(), readOnly));
  ASSERT_TRUE(QFile::setPermissions(privPath(QString()), all));
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(QFile::setPermissions(workPath(QString()), GetParam().folder ? readOnly : all));

  QProcess helper;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUENNET_TEST_HELPER"), QStringLiteral("readonly"));
  environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), workPath(QString()));
  environment.insert(QStringLiteral("QUENNET_TEST_PRIVDIR"), privPath(QString()));
  helper.setProcessEnvironment(environment);
  helper.setProcessChannelMode(QProcess::MergedChannels);
  helper.start(command.first(), command.mid(1));
  ASSERT_TRUE(helper.waitForFinished(60000));
  const QString output = QString::fromUtf8(helper.readAll());
  QFile::setPermissions(workPath(QString()), all);
  QFile::setPermissions(file, all);
  QFile::setPermissions(dir_.path(), all);
  EXPECT_EQ(helper.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")), kPeople);
}

INSTANTIATE_TEST_SUITE_P(Chmod, ReadOnlyPermissionCases,
                         ::testing::Values(PermissionCase{"ReadOnlyFile", false},
                                           PermissionCase{"ReadOnlyFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A full disk

// Each write a record's change makes (taking its lock, posting it) on a disk that
// takes no more says that the disk is full, not the rollback that followed, and the
// record reads as it was once the disk has room again.
TEST_F(TableFaultTest, AFullDiskIsSaidWhenARecordIsLockedOrSaved) {
  const QString full =
      QStringLiteral("The disk holding %1 is full").arg(QDir::toNativeSeparators(workPath(QString()).chopped(1)));
  for (const bool lockFirst : {true, false}) {
    SCOPED_TRACE(lockFirst ? "lock" : "save");
    TableFaults::install();  // before the cursor's connection opens
    tCursor cursor;
    ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
    ASSERT_TRUE(cursor.edit());
    TableFaults::failAfter(QStringLiteral("PEOPLE.DB"), TableFaults::Operation::Write);
    const bool done =
        lockFirst ? cursor.lockRecord() : cursor.setFieldValue(2, QStringLiteral("Alicia")) && cursor.updateRecord();
    EXPECT_FALSE(done);
    EXPECT_TRUE(cursor.errorText().contains(full)) << cursor.errorText().toStdString();
    EXPECT_FALSE(cursor.errorText().contains(QStringLiteral("rollback"))) << cursor.errorText().toStdString();
    EXPECT_FALSE(cursor.errorText().contains(QStringLiteral("damaged"))) << cursor.errorText().toStdString();
    TableFaults::clear();
    cursor.cancelRecord();
    cursor.close();
    EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")), kPeople);
  }
}

// A quick check that cannot read the file is no verdict of damage, and is made again
// once the file reads.
TEST_F(TableFaultTest, AQuickCheckThatCannotReadIsNoVerdictOfDamage) {
  TableHealth::forget();
  TableFaults::failAfter(QStringLiteral("PEOPLE.DB"), TableFaults::Operation::Read);
  Status why;
  EXPECT_FALSE(TableHealth::check(QStringLiteral("PEOPLE.DB"), &why));
  EXPECT_TRUE(why.message().startsWith(QStringLiteral("Table PEOPLE.DB cannot be read:")))
      << why.message().toStdString();
  EXPECT_FALSE(why.message().contains(QStringLiteral("damaged"))) << why.message().toStdString();
  TableFaults::clear();
  EXPECT_TRUE(TableHealth::check(QStringLiteral("PEOPLE.DB"), &why)) << why.message().toStdString();
}

// ---------------------------------------------------------------------------
// Leftovers of dead processes

using host::testing::deadProcessId;

TEST_F(TableFaultTest, LeftoversOfDeadProcessesGoWhenThePrivateFolderIsFirstUsed) {
  const QString dead = QString::number(deadProcessId());
  const QString self = QString::number(QCoreApplication::applicationPid());
  QProcess running;
  running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(running.waitForStarted());
  const QString alive = QString::number(running.processId());
  const QStringList gone = {
      "SRCHTEMP.DB.copy-" + dead,
      "SRCHTEMP.DB.copy-" + dead + "-journal",
      "SRCHTMP2.DB.answer-" + dead,
      "SRCHTMP2.DB.answer-" + dead + "-wal",
      "SRCHTMP2.DB.answer-" + dead + "-shm",
      "SRCHTMP2.DB.answer-" + dead + ".new-" + dead,
      "SRCHHITS.DB.new-" + dead,
      "SRCHTEMP.DB.fill-" + dead,
      "SRCHTEMP.DB.fill-" + dead + "-journal",
      "SRCHTEMP.DB.empty-" + dead,
      "SRCHHIT2.DB.fill-" + dead,
      "SRCHHIT2.DB.fill-" + dead + ".new-" + dead,
  };
  const QStringList kept = {
      "SRCHTEMP.DB.copy-" + self,
      "SRCHTMP2.DB.answer-" + alive,
      "SRCHHIT2.DB.fill-" + alive,
      "NOTES.copy-of-mine.txt",
      "SRCHTEMP.DB",
  };
  for (const QString& name : gone + kept) {
    QFile file(privPath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left behind");
  }
  EXPECT_FALSE(Table(QStringLiteral(":PRIV:SrchHits.DB")).exists());  // the first use of the folder
  QStringList left = QDir(privPath(QString())).entryList(QDir::Files);
  left.sort();
  QStringList expected = kept;
  expected.sort();
  EXPECT_EQ(left.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
  running.kill();
  running.waitForFinished();
}

// A table file's own name: "NAME.DB" and the -wal, -shm and -journal beside it.
bool isTableFileName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]+\\.DB(?:-wal|-shm|-journal)?$"));
  return pattern.match(name).hasMatch();
}

// The whole-table operations on the private folder's BIG.DB, by name.
bool runWholeTableOperation(const QString& operation) {
  const QString big = QStringLiteral(":PRIV:BIG.DB");
  if (operation == QLatin1String("copy")) return Table(big).copy(QStringLiteral(":PRIV:COPY.DB"));
  if (operation == QLatin1String("create"))
    return Table(QStringLiteral(":PRIV:FRESH.DB")).create(peopleStructure(KeyKind::Unique));
  if (operation == QLatin1String("fill")) return Table(big).appendField(QStringLiteral(":PRIV:HITS.DB"), "ID");
  if (operation == QLatin1String("empty")) return Table(big).emptyWhole();
  if (operation == QLatin1String("query")) {
    Query query;
    return query.readFromString(
               QStringLiteral("Query\n\n:PRIV:BIG.DB | ID    |\n             | Check |\n\nEndQuery")) &&
           query.executeQBE(QStringLiteral(":PRIV:ANSWER.DB"));
  }
  return false;
}

// The helper: QUENNET_TEST_HELPER is "crash", QUENNET_TEST_OPERATION names a
// whole-table operation. The process kills itself (SIGKILL) when the operation
// opens its QUENNET_TEST_SKIP+1st file that is no table's own, as a process killed
// in the middle of it would stop; it ends normally when the operation finishes first.
TEST(CrashHelper, DiesInAWholeTableOperation) {
  if (qEnvironmentVariable("QUENNET_TEST_HELPER") != QLatin1String("crash"))
    GTEST_SKIP() << "runs only as the second process of the leftover tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  Session::current().setPrivDir(qEnvironmentVariable("QUENNET_TEST_PRIVDIR"));
  int skip = qEnvironmentVariableIntValue("QUENNET_TEST_SKIP");
  TableFaults::observeOpens([&](const QString& path) {
    if (!isTableFileName(QFileInfo(path).fileName()) && skip-- == 0) ::raise(SIGKILL);
  });
  EXPECT_TRUE(runWholeTableOperation(qEnvironmentVariable("QUENNET_TEST_OPERATION")));
}

class CrashLeftoverCases : public TableFaultTest, public ::testing::WithParamInterface<const char*> {};

// A real process killed at every temporary file an operation opens leaves files that
// the next start's clean-up removes, whatever their kind: the folder then holds only
// tables.
TEST_P(CrashLeftoverCases, EveryTemporaryFileOfAKilledOperationGoesAtTheNextStart) {
  const QString operation = QString::fromLatin1(GetParam());
  int killed = 0;
  for (int skip = 0; skip < 12; ++skip) {
    for (const QString& name : QDir(privPath(QString())).entryList(QDir::Files)) QFile::remove(privPath(name));
    makeTable(QStringLiteral(":PRIV:BIG.DB"), peopleStructure(KeyKind::Unique));
    {
      tCursor cursor;
      ASSERT_TRUE(cursor.open(QStringLiteral(":PRIV:BIG.DB")));
      ASSERT_TRUE(cursor.edit());
      for (int i = 1; i <= 40000; ++i) {
        ASSERT_TRUE(cursor.insertRecord());
        ASSERT_TRUE(cursor.setFieldValue(1, i));
        ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("name number %1").arg(i)));
      }
      ASSERT_TRUE(cursor.close());
    }
    makeTable(QStringLiteral(":PRIV:HITS.DB"), peopleStructure(KeyKind::Unique));

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENNET_TEST_HELPER"), QStringLiteral("crash"));
    environment.insert(QStringLiteral("QUENNET_TEST_OPERATION"), operation);
    environment.insert(QStringLiteral("QUENNET_TEST_SKIP"), QString::number(skip));
    environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), workPath(QString()));
    environment.insert(QStringLiteral("QUENNET_TEST_PRIVDIR"), privPath(QString()));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(testBinary(), {QStringLiteral("--gtest_filter=CrashHelper.*")});
    ASSERT_TRUE(helper.waitForFinished(60000));
    const QString output = QString::fromUtf8(helper.readAll());
    if (helper.exitStatus() == QProcess::NormalExit) {
      EXPECT_EQ(helper.exitCode(), 0) << output.toStdString();
      break;
    }
    ++killed;
    QStringList temporaries;
    for (const QString& name : QDir(privPath(QString())).entryList(QDir::Files))
      if (!isTableFileName(name)) temporaries << name;
    EXPECT_FALSE(temporaries.isEmpty()) << "killed at a temporary file, skip " << skip;
    removeLeftovers(privPath(QString()));
    QStringList left;
    for (const QString& name : QDir(privPath(QString())).entryList(QDir::Files))
      if (!isTableFileName(name)) left << name;
    EXPECT_TRUE(left.isEmpty()) << operation.toStdString() << ", killed at temporary " << skip + 1 << ", left "
                                << left.join(QStringLiteral(", ")).toStdString();
  }
  EXPECT_GT(killed, 0) << operation.toStdString() << " made no temporary file";
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashLeftoverCases, ::testing::Values("copy", "create", "fill", "empty", "query"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace host::testing
