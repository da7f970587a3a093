// What a cursor shows of writes that other connections make: the record number of
// the record it stands on after another process, or a plain connection of this
// one, inserts a lower key; and how long a run of locates reads one snapshot.

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "host/session.h"
#include "host/store/folder/internal/cursorimpl.h"
#include "host/store/folder/internal/database.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

// Inserts one record whose first field is QUENNET_TEST_KEY into QUENNET_TEST_TABLE
// of QUENNET_TEST_WORKDIR, through a cursor of its own.
TEST(OtherConnectionHelper, InsertForTheParentTest) {
  const QString table = qEnvironmentVariable("QUENNET_TEST_TABLE");
  if (table.isEmpty()) GTEST_SKIP() << "runs only as the second process of the other-connection tests";
  Session::current().setWorkDir(qEnvironmentVariable("QUENNET_TEST_WORKDIR"));
  ASSERT_TRUE(useParentsStore());
  tCursor cursor;
  ASSERT_TRUE(cursor.open(table));
  ASSERT_TRUE(cursor.edit());
  ASSERT_TRUE(cursor.insertRecord());
  const QString key = qEnvironmentVariable("QUENNET_TEST_KEY");
  const bool text = cursor.structure().fields[0].type == FieldType::Alpha;
  ASSERT_TRUE(cursor.setFieldValue(1, text ? QVariant(key) : QVariant(key.toLongLong())));
  ASSERT_TRUE(cursor.close()) << cursor.errorText().toStdString();
}

enum class Key { Integer, Text };
enum class Arrival { Opened, Located, Moved };
enum class Writer { OtherProcess, PlainConnection };

struct RecNoCase {
  Key key;
  Arrival arrival;
  Writer writer;
};

std::string caseName(const RecNoCase& c) {
  std::string name = c.key == Key::Integer ? "IntegerKey" : "TextKey";
  name += c.arrival == Arrival::Opened ? "_FirstRecordAsOpened" : c.arrival == Arrival::Located ? "_Located" : "_Moved";
  name += c.writer == Writer::OtherProcess ? "_OtherProcess" : "_PlainConnection";
  return name;
}

void PrintTo(const RecNoCase& c, std::ostream* os) { *os << caseName(c); }

// Three records, keyed by an integer (10, 20, 30) or by text ("K", "M", "P").
class RecNoTest : public TablesTest, public ::testing::WithParamInterface<RecNoCase> {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    TableStructure structure = peopleStructure(KeyKind::Unique);
    if (GetParam().key == Key::Text) structure.fields[0] = {QStringLiteral("Code"), FieldType::Alpha, 10};
    makeTable(QStringLiteral("KEYED.DB"), structure,
              {{key(20), "second", 2}, {key(30), "third", 3}, {key(10), "first", 1}});
  }

  static QVariant key(int number) {
    if (GetParam().key == Key::Integer) return number;
    return QString(QLatin1Char(number == 5 ? 'A' : number == 10 ? 'K' : number == 20 ? 'M' : 'P'));
  }

  // Another connection inserts the record keyed 5, lower than every other.
  void insertLowerKey() {
    if (GetParam().writer == Writer::OtherProcess) {
      QProcess helper;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QUENNET_TEST_TABLE"), QStringLiteral("KEYED.DB"));
      environment.insert(QStringLiteral("QUENNET_TEST_KEY"), key(5).toString());
      environment.insert(QStringLiteral("QUENNET_TEST_WORKDIR"), Session::current().workDir());
      helper.setProcessEnvironment(environment);
      helper.start(testBinary(), {QStringLiteral("--gtest_filter=OtherConnectionHelper.*")});
      ASSERT_TRUE(helper.waitForFinished(30000));
      ASSERT_EQ(helper.exitCode(), 0) << helper.readAll().toStdString();
      return;
    }
    Database db;
    Status status;
    ASSERT_TRUE(db.open(workPath(QStringLiteral("KEYED.DB")), Database::Mode::ReadWrite, &status));
    Statement insert(db, QStringLiteral("INSERT INTO records VALUES(?, 'lowest', 0)"));
    insert.bind(1, key(5));
    ASSERT_FALSE(insert.step());
    ASSERT_TRUE(insert.done()) << db.lastStatus().message().toStdString();
  }
};

TEST_P(RecNoTest, ALowerKeyInsertedElsewhereMovesTheCurrentRecordUpByOne) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("KEYED.DB")));
  qint64 before = 1;
  switch (GetParam().arrival) {
    case Arrival::Opened:
      break;
    case Arrival::Located:  // a locate's read transaction may still linger
      ASSERT_TRUE(cursor.locate(1, key(20)));
      before = 2;
      break;
    case Arrival::Moved:  // the position map is built
      ASSERT_TRUE(cursor.moveToRecord(3));
      before = 3;
      break;
  }
  ASSERT_EQ(cursor.recNo(), before);
  const QVariant standingOn = cursor.fieldValue(1);

  insertLowerKey();
  // On the server the insert reaches this cursor by a notice, a moment after the
  // other connection's commit; in a folder the file tells at once.
  for (int attempt = 0; onServerStore() && attempt < 100 && cursor.nRecords() != 4; ++attempt) QThread::msleep(20);

  EXPECT_EQ(cursor.recNo(), before + 1);
  EXPECT_EQ(cursor.fieldValue(1), standingOn) << "the cursor stays on its record";
  EXPECT_EQ(cursor.nRecords(), 4);
  ASSERT_TRUE(cursor.home());
  EXPECT_EQ(cursor.fieldValue(1), key(5));
}

std::vector<RecNoCase> recNoCases() {
  std::vector<RecNoCase> cases;
  for (Key key : {Key::Integer, Key::Text})
    for (Arrival arrival : {Arrival::Opened, Arrival::Located, Arrival::Moved})
      for (Writer writer : {Writer::OtherProcess, Writer::PlainConnection}) cases.push_back({key, arrival, writer});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecNoTest, ::testing::ValuesIn(recNoCases()),
                         [](const ::testing::TestParamInfo<RecNoCase>& info) { return caseName(info.param); });

// A run of locates, and a plain connection of this process that writes the table as
// another process would (this process's cursors are not told of its writes).
class LingeringReadTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    makeTable(QStringLiteral("DETAIL.DB"), peopleStructure(KeyKind::Index), {{1, "a", 1}});
    Status status;
    ASSERT_TRUE(other_.open(workPath(QStringLiteral("DETAIL.DB")), Database::Mode::ReadWrite, &status));
    sqlite3_busy_timeout(other_.handle(), 0);  // a blocked checkpoint says so at once
  }

  void insert(qint64 id) {
    Status status;
    ASSERT_TRUE(other_.exec(QStringLiteral("INSERT INTO records(ID) VALUES(%1)").arg(id), &status))
        << status.message().toStdString();
  }

  // Checkpoints the whole WAL into the table file and empties it; false when a
  // reader's snapshot still needs the WAL.
  bool checkpoint() {
    Statement pragma(other_, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return pragma.step() && pragma.integer(0) == 0;
  }

  Database other_;
};

TEST_F(LingeringReadTest, ARunOfLocatesReadsOneSnapshotUntilItsTimeIsUp) {
  const qint64 limit = CursorImpl::kLingeringReadMs;
  tCursor reader;
  ASSERT_TRUE(reader.open(QStringLiteral("DETAIL.DB")));
  // Within the run, what another connection posts is not seen: the locates share
  // one read transaction. (The run must stay inside the limit to show it; a
  // machine that stalls that long gets another try.)
  bool shown = false;
  for (qint64 id = 2; id < 7 && !shown; ++id) {
    EXPECT_EQ(reader.nRecords(), id - 1);  // any other operation ends a run
    QElapsedTimer run;
    run.start();
    ASSERT_TRUE(reader.locate(1, 1));
    insert(id);
    const bool seen = reader.locate(1, id);
    if (run.elapsed() >= limit) continue;
    EXPECT_FALSE(seen) << "a locate inside the run read a fresh snapshot";
    EXPECT_FALSE(checkpoint()) << "the run's snapshot holds the WAL";
    shown = true;
  }
  ASSERT_TRUE(shown) << "no run of two locates took less than " << limit << " ms";

  // Past the limit, the next locate of the same run starts a fresh transaction.
  ASSERT_TRUE(reader.locate(1, 1));
  insert(100);
  QThread::msleep(static_cast<unsigned long>(limit + 50));
  EXPECT_TRUE(reader.locate(1, 100)) << "a run past its limit still read its old snapshot";
  EXPECT_TRUE(reader.nRecords() > 0);
  EXPECT_TRUE(checkpoint());
}

TEST_F(LingeringReadTest, ARunEndsWhenTheEventLoopTurns) {
  EventLoop loop;

  tCursor reader;
  ASSERT_TRUE(reader.open(QStringLiteral("DETAIL.DB")));
  ASSERT_TRUE(reader.locate(1, 1));
  insert(2);
  EXPECT_FALSE(checkpoint()) << "the run's snapshot holds the WAL";
  // Back in the event loop the run is over, though the cursor did nothing more:
  // its snapshot no longer keeps the WAL from being checkpointed.
  EventLoop::turn();
  EXPECT_TRUE(checkpoint());
  EXPECT_TRUE(reader.locate(1, 2));
}

}  // namespace
}  // namespace host::testing
