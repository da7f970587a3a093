// New Item: the counter number under its lock (also against a second process), the
// new record shown where it sorts, every way a click can fail leaving no record
// without an ID behind and no number used up, and users racing New Item each typing
// into their own new record.

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "host/session.h"
#include "host/store/server/connection.h"
#include "records/catalogue.h"
#include "servercatalogue.h"
#include "statementwatch.h"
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

// Another user's record that lands between New Item's count of the records before
// the new one and the view's move to it. Every connection opened while one exists is
// watched; after the table's first insert through a watched connection (New Item's
// own), the first statement on another connection to the same file stores a record
// under the other user's number, straight through SQLite as another process would.
class LandsAfterTheNewRecord {
 public:
  LandsAfterTheNewRecord(const QString& path, qint64 otherUsersId) : path_(path), otherUsersId_(otherUsersId) {
    current_ = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
  }
  ~LandsAfterTheNewRecord() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
    current_ = nullptr;
  }
  bool landed() const { return landed_; }

 private:
  static int watch(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &statementStarts, nullptr);
    return SQLITE_OK;
  }
  static int statementStarts(unsigned, void*, void* statement, void* sql) {
    LandsAfterTheNewRecord* self = current_;
    sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement));
    if (!self || self->landed_ || !self->onTable(db)) return 0;
    if (!self->inserter_) {
      if (QByteArray(static_cast<const char*>(sql)).startsWith("INSERT INTO records")) self->inserter_ = db;
    } else if (db != self->inserter_) {
      self->landed_ = true;  // before the write, so that its own statements pass by
      self->landed_ = self->store();
    }
    return 0;
  }
  bool onTable(sqlite3* db) const {
    const char* file = sqlite3_db_filename(db, "main");
    return file && QFileInfo(QString::fromUtf8(file)).canonicalFilePath() == QFileInfo(path_).canonicalFilePath();
  }
  bool store() const {
    sqlite3* other = nullptr;
    const QByteArray sql =
        QStringLiteral(
            "CREATE TEMP TABLE copied AS SELECT * FROM records WHERE rowid = (SELECT min(rowid) "
            "FROM records); UPDATE copied SET \"ID\" = %1; INSERT INTO records SELECT * FROM copied;")
            .arg(otherUsersId_)
            .toUtf8();
    const bool ok = sqlite3_open(path_.toLocal8Bit().constData(), &other) == SQLITE_OK &&
                    sqlite3_busy_timeout(other, 5000) == SQLITE_OK &&
                    sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(other);
    return ok;
  }

  static inline LandsAfterTheNewRecord* current_ = nullptr;
  QString path_;
  qint64 otherUsersId_;
  sqlite3* inserter_ = nullptr;
  bool landed_ = false;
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

// Starts records_lockholder on the first record of table (for holdMs only, when
// given) and waits until it holds the lock.
void holdLock(QProcess& holder, const QString& workDir, const QString& table, int holdMs = 0) {
  QStringList arguments{workDir, table};
  if (holdMs > 0) arguments << QString::number(holdMs);
  holder.start(QStringLiteral(LOCKHOLDER_PATH), arguments);
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("locked"));
}

// Another user's process takes a number: its hold on the counter is waited for, and
// New Item goes on without a word.
TEST_F(NewItemTest, ACounterHeldBrieflyByAnotherProcessIsWaitedFor) {
  catalogue_.addDocuments({1, 2, 3, 4, 5});
  catalogue_.setCounter(6);
  host::Form& form = openForm();
  QProcess holder;
  holdLock(holder, catalogue_.workDir(), QStringLiteral("AUTONUM"), 400);

  push(form, QStringLiteral("New Item"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(number(form, QStringLiteral("ID")), 6);
  EXPECT_EQ(catalogue_.counter(), 7);
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(holder.readAll()).contains(QStringLiteral("released")));
}

TEST_F(NewItemTest, ACounterLockedByAnotherProcessGivesTheLockMessageAndChangesNothing) {
  catalogue_.addDocuments({1, 2, 3, 4, 5});
  catalogue_.setCounter(6);
  host::Form& form = openForm();
  form.moveToRecNo(3);
  const LockWait shortWait(300);  // the lock is held until the holder is told to let go

  QProcess holder;
  holdLock(holder, catalogue_.workDir(), QStringLiteral("AUTONUM"));

  push(form, QStringLiteral("New Item"));
  // The box names the holder and since when the lock is held.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ERROR: Could Not Lock\nTable: AUTONUM Record!\n"
                                                "Record is locked by .+ on .+ since \\d\\d:\\d\\d$"))
                  .match(boxes().first())
                  .hasMatch())
      << boxes().first().toStdString();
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
  ASSERT_TRUE(catalogue_.moveTableAway(records::kMainTable));

  push(form, QStringLiteral("New Item"));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("ERROR: Could NOT Insert/nNew Record!")});
  EXPECT_EQ(catalogue_.counter(), 3);
  ASSERT_TRUE(catalogue_.bringTableBack(records::kMainTable));
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2}));
}

// A record whose change cannot be saved (another process holds its lock) stops New
// Item before it takes a number; so does a main table that refuses the new record.
TEST_F(NewItemTest, NoNumberIsTakenWhenTheShownRecordOrTheNewOneCannotBeStored) {
  const LockWait shortWait(200);
  catalogue_.addDocuments({1, 2, 3});
  catalogue_.setCounter(4);
  host::Form& form = openForm();
  QProcess holder;
  holder.start(QStringLiteral(LOCKHOLDER_PATH), {catalogue_.workDir(), records::kMainTable});
  ASSERT_TRUE(holder.waitForStarted());
  ASSERT_TRUE(holder.waitForReadyRead(30000));
  ASSERT_EQ(QString::fromUtf8(holder.readLine()).trimmed(), QStringLiteral("locked"));

  ASSERT_TRUE(form.setValue(QStringLiteral("Title"), QStringLiteral("typed while locked")));
  sink_.clear();
  for (int press = 0; press < 2; ++press) push(form, QStringLiteral("New Item"));
  EXPECT_EQ(boxes().size(), 2) << boxes().join(QChar('|')).toStdString();
  for (const QString& box : boxes()) EXPECT_TRUE(box.startsWith(QStringLiteral("ERROR: Record is locked by")));
  EXPECT_EQ(catalogue_.counter(), 4) << "no number is used up";
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2, 3})) << "no blank document is stored";
  EXPECT_EQ(form.value(QStringLiteral("Title")).toString(), QStringLiteral("typed while locked"));
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(30000));
  ASSERT_TRUE(form.cancelChange());

  // The main table refuses every new record, as a damaged or full disk would.
  ASSERT_TRUE(catalogue_.refuseInserts(records::kMainTable));
  sink_.clear();
  push(form, QStringLiteral("New Item"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: Could NOT Save\nNew Record!")))
      << boxes().first().toStdString();
  EXPECT_EQ(catalogue_.counter(), 4) << "the number goes back to the counter";
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2, 3}));
}

// Another user took 51 before this one and stores it only after New Item has counted
// the records before 52: the form still shows 52, the record it made, and not the
// record that now stands at 52's old record number.
TEST_F(NewItemTest, ShowsItsNewRecordWhenAnEarlierNumberLandsMeanwhile) {
  // The moment is caught through SQLite's own statement trace, so on a folder only.
  if (onServerStore()) GTEST_SKIP() << "the other user's write is timed by SQLite's statement trace";
  catalogue_.addNumberedDocuments(50);
  catalogue_.setCounter(52);  // 51 is the other user's
  LandsAfterTheNewRecord other(host::Session::current().resolveTable(records::kMainTable), 51);
  host::Form& form = openForm();
  form.moveToRecNo(10);

  push(form, QStringLiteral("New Item"));
  ASSERT_TRUE(other.landed());
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QChar('|')).toStdString();
  EXPECT_EQ(number(form, QStringLiteral("ID")), 52);
  EXPECT_EQ(number(form, QStringLiteral("Record_Number")), 52);
  EXPECT_TRUE(form.value(QStringLiteral("Title")).toString().isEmpty());
}

// Another user, in a process of his own, takes the next number of the counter at the
// moment this user's new record goes to the main table, which refuses it (a trigger
// fails every insert, as a full disk would, though not as a key would). Every connection opened while one exists is
// watched; the first insert into the main table starts the other user first.
class TakesTheNextNumberOnInsert {
 public:
  TakesTheNextNumberOnInsert(const QString& path, const QString& workDir)
      : path_(QFileInfo(path).canonicalFilePath()),
        watch_(testing_support::StatementWatch::Moment::Starts,
               [this, workDir](sqlite3_stmt* statement) { statementStarts(statement, workDir); }) {
    sqlite3* db = nullptr;
    refusing_ = sqlite3_open(path.toLocal8Bit().constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db,
                             "CREATE TRIGGER refuse_inserts BEFORE INSERT ON records "
                             "BEGIN SELECT zeroblob(2000000000); END",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
  }
  bool refusing() const { return refusing_; }
  // What the other user's process said: "took N".
  QString said() const { return said_; }

 private:
  void statementStarts(sqlite3_stmt* statement, const QString& workDir) {
    if (!said_.isEmpty() || testing_support::StatementWatch::fileOf(statement) != path_ ||
        !QByteArray(sqlite3_sql(statement)).startsWith("INSERT INTO records"))
      return;
    QProcess other;
    other.start(QStringLiteral(LOCKHOLDER_PATH), {workDir, QStringLiteral("AUTONUM"), QStringLiteral("take")});
    said_ = other.waitForFinished(30000) ? QString::fromUtf8(other.readAllStandardOutput()).trimmed()
                                         : QStringLiteral("(no answer)");
  }

  QString path_;
  bool refusing_ = false;
  QString said_;
  testing_support::StatementWatch watch_;
};

// The number this user took goes back to the counter only while the counter still
// holds the one after it: here the other user has taken that one since, and giving
// the number back would hand out the other user's number again.
TEST_F(NewItemTest, ARefusedRecordsNumberIsNotGivenBackOnceAnotherUserTookTheNext) {
  catalogue_.addDocuments({1, 2, 3});
  catalogue_.setCounter(4);
  TakesTheNextNumberOnInsert other(host::Session::current().resolveTable(records::kMainTable), catalogue_.workDir());
  ASSERT_TRUE(other.refusing());
  host::Form& form = openForm();

  push(form, QStringLiteral("New Item"));
  EXPECT_EQ(other.said(), QStringLiteral("took 5"));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("ERROR: Could NOT Save\nNew Record!")))
      << boxes().first().toStdString();
  EXPECT_EQ(catalogue_.counter(), 6) << "4 stays used: the other user took 5, and 6 is next";
  EXPECT_EQ(mainIds(), (QList<qint64>{1, 2, 3}));
}

// Four users, each in a process of its own with a private folder (or schema) of its
// own, press New Item and type a title into the record they are shown, 40 times each,
// on the catalogue in workDir (a folder, or a server catalogue whose schema is in
// QUENNET_SCHEMA). Every title lands on the record whose ID its user was shown, no
// one is told of a conflict or a lock, and no one is shown another user's record.
void raceNewItem(Catalogue& catalogue, const QString& workDir, const std::function<QString(int)>& privateOf) {
  catalogue.addNumberedDocuments(50);
  catalogue.setCounter(51);
  constexpr int kUsers = 4;
  constexpr int kPresses = 40;
  std::vector<std::unique_ptr<QProcess>> users;
  for (int user = 1; user <= kUsers; ++user) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(NEWITEMUSER_PATH),
                   {workDir, privateOf(user), QStringLiteral("USER %1").arg(user), QString::number(kPresses)});
    ASSERT_TRUE(process->waitForStarted());
    users.push_back(std::move(process));
  }
  QMap<qint64, QString> typed;  // ID shown -> title typed there
  QStringList told;
  const QRegularExpression typedLine(QStringLiteral("^typed (\\d+) (.*)$"));
  for (auto& process : users) {
    ASSERT_TRUE(process->waitForFinished(120000));
    EXPECT_EQ(process->exitCode(), 0);
    for (const QString& line :
         QString::fromUtf8(process->readAllStandardOutput()).split(QChar('\n'), Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch match = typedLine.match(line);
      if (!match.hasMatch()) {
        told << line;
        continue;
      }
      const qint64 id = match.captured(1).toLongLong();
      EXPECT_FALSE(typed.contains(id)) << "record " << id << " was shown to two users";
      typed.insert(id, match.captured(2));
    }
  }
  EXPECT_TRUE(told.isEmpty()) << told.join(QChar('\n')).toStdString();
  EXPECT_EQ(typed.size(), kUsers * kPresses);
  QMap<qint64, QString> stored;
  for (const QVariantList& record : tableRecords(records::kMainTable)) {
    if (record[0].toLongLong() > 50) stored.insert(record[0].toLongLong(), record[5].toString());
  }
  EXPECT_EQ(stored, typed);
  EXPECT_EQ(catalogue.counter(), 51 + kUsers * kPresses);
}

TEST_F(NewItemTest, UsersRacingNewItemEachTypeIntoTheirOwnNewRecord) {
  std::vector<std::unique_ptr<QTemporaryDir>> privateDirs;
  raceNewItem(catalogue_, catalogue_.workDir(), [&](int) {
    privateDirs.push_back(std::make_unique<QTemporaryDir>());
    return privateDirs.back()->path();
  });
}

TEST_F(NewItemTest, UsersRacingNewItemOnAServerEachTypeIntoTheirOwnNewRecord) {
  if (!host::testing::ServerCatalogue::serverRuns())
    GTEST_SKIP() << "No test server: QUENNET_TEST_SERVER is not set (scripts/test starts one)";
  host::testing::ServerCatalogue server;
  host::Status why;
  ASSERT_TRUE(server.open(&why)) << why.message().toStdString();
  Catalogue onServer;  // the catalogue's tables, made through the server store
  ASSERT_TRUE(onServer.isValid());
  qputenv("QUENNET_SCHEMA", server.schema().toUtf8());
  QStringList privateSchemas;
  raceNewItem(onServer, qEnvironmentVariable("QUENNET_TEST_SERVER"), [&](int user) {
    privateSchemas << QStringLiteral("%1_user%2").arg(server.schema()).arg(user);
    return privateSchemas.last();
  });
  qunsetenv("QUENNET_SCHEMA");
  host::server::Connection connection;
  if (connection.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), &why))
    for (const QString& schema : privateSchemas)
      connection.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection.quoteIdentifier(schema)));
}

}  // namespace
}  // namespace testing_records
