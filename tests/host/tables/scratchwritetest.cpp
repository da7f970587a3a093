// Grouped writes to private work tables: posts that a cursor has not yet committed
// are seen by every other reader of this process (a second cursor, a whole-table
// operation, any connection the host opens, as the query engine does) and are
// committed when the event loop turns. Shared tables never group. A group that
// cannot be committed (the disk is full, made so by the engine's fault seam) is
// told on the status line and fails the next operation on the table.

#include <functional>

#include "host/messages/messages.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

using Rows = QList<QVariantList>;

// The number of records as a connection the host opens on the file reads it.
qint64 countOnDisk(const QString& path, bool readOnly) {
  Database db;
  Status status;
  if (!db.open(path, readOnly ? Database::Mode::ReadOnly : Database::Mode::ReadWrite, &status)) return -1;
  Statement count(db, QStringLiteral("SELECT count(*) FROM records"));
  return count.step() ? count.integer(0) : -1;
}

class ScratchWriteTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    makeTable(QStringLiteral(":PRIV:WORK.DB"), peopleStructure(KeyKind::Unique));
    makeTable(QStringLiteral("SHARED.DB"), peopleStructure(KeyKind::Unique));
  }

  // Posts ids into the table through writer, which stays open.
  static void post(tCursor& writer, const QList<int>& ids) {
    ASSERT_TRUE(writer.edit());
    for (int id : ids) {
      ASSERT_TRUE(writer.insertRecord());
      ASSERT_TRUE(writer.setFieldValue(QStringLiteral("ID"), id));
      ASSERT_TRUE(writer.setFieldValue(QStringLiteral("Name"), QStringLiteral("n%1").arg(id)));
      ASSERT_TRUE(writer.updateRecord()) << writer.errorText().toStdString();
    }
  }
};

TEST_F(ScratchWriteTest, EveryReaderOfTheProcessSeesPostsNotYetCommitted) {
  tCursor writer;
  ASSERT_TRUE(writer.open(QStringLiteral(":PRIV:Work.DB")));
  post(writer, {3, 1, 2});
  // The writer itself: its count, positions and a locate.
  EXPECT_EQ(writer.nRecords(), 3);
  ASSERT_TRUE(writer.locate(1, 2));
  EXPECT_EQ(writer.recNo(), 2);

  // A second cursor, which then writes too; the first cursor sees that in turn.
  tCursor other;
  ASSERT_TRUE(other.open(QStringLiteral(":PRIV:WORK.DB")));
  EXPECT_EQ(other.nRecords(), 3);
  post(other, {4});
  EXPECT_EQ(writer.nRecords(), 4);
  post(writer, {5});

  // Whole-table operations and a connection of its own, as the query engine opens.
  EXPECT_FALSE(Table(QStringLiteral(":PRIV:WORK.DB")).isEmpty());
  EXPECT_EQ(countOnDisk(privPath(QStringLiteral("WORK.DB")), true), 5);
  ASSERT_TRUE(Table(QStringLiteral(":PRIV:WORK.DB")).copy(QStringLiteral(":PRIV:COPY.DB")));
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:COPY.DB")).size(), 5);

  // Emptying inside the group, then posting again: both are seen.
  ASSERT_TRUE(writer.empty());
  post(writer, {7});
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:WORK.DB")), (Rows{{7, "n7", QVariant()}}));
}

TEST_F(ScratchWriteTest, GroupsAreCommittedWhenTheEventLoopTurnsAndSharedPostsAtOnce) {
  EventLoop loop;
  tCursor work;
  tCursor shared;
  ASSERT_TRUE(work.open(QStringLiteral(":PRIV:WORK.DB")));
  ASSERT_TRUE(shared.open(QStringLiteral("SHARED.DB")));
  post(work, {1, 2});
  post(shared, {1, 2});
  // The shared post is on disk when the call returns: a reader that is not part of
  // the host (another process) sees it. The file is opened by SQLite directly, so no
  // commit hook of the host runs.
  auto rawCount = [](const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &statement, nullptr);
    const qint64 count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
  };
  EXPECT_EQ(rawCount(workPath(QStringLiteral("SHARED.DB"))), 2);
  EXPECT_EQ(rawCount(privPath(QStringLiteral("WORK.DB"))), 0);  // still grouped

  // One turn of the event loop commits the group, with the cursor still open.
  EventLoop::turn();
  EXPECT_EQ(rawCount(privPath(QStringLiteral("WORK.DB"))), 2);
  // And the cursor goes on grouping afterwards.
  post(work, {3});
  EXPECT_EQ(work.nRecords(), 3);
  work.close();
  EXPECT_EQ(rawCount(privPath(QStringLiteral("WORK.DB"))), 3);
}

// Posts that each returned true and then could not be committed: the status line
// says so at once, and the next operation on the table, whoever makes it, fails
// with the reason once; the table holds what was committed before.
TEST_F(ScratchWriteTest, ALostGroupIsToldAndFailsTheNextOperationOnTheTable) {
  EventLoop loop;
  RecordingSink sink;
  setMessageSink(&sink);
  TableFaults::install();

  struct Case {
    const char* name;
    bool commitByClose;                  // else the event loop commits
    std::function<bool(tCursor&)> next;  // the next operation on the table
  };
  const QList<Case> cases = {
      {"the writer moves", false, [](tCursor& writer) { return writer.home(); }},
      {"another cursor opens the table", false,
       [](tCursor&) { return tCursor().open(QStringLiteral(":PRIV:WORK.DB")); }},
      {"a whole-table operation", false,
       [](tCursor&) { return Table(QStringLiteral(":PRIV:WORK.DB")).copy(QStringLiteral(":PRIV:COPY.DB")); }},
      {"the writer closes, a whole-table operation", true,
       [](tCursor&) { return Table(QStringLiteral(":PRIV:WORK.DB")).copy(QStringLiteral(":PRIV:COPY.DB")); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    sink.clear();
    tCursor writer;
    ASSERT_TRUE(writer.open(QStringLiteral(":PRIV:WORK.DB")));
    ASSERT_TRUE(writer.empty());
    post(writer, {1});
    EventLoop::turn();
    post(writer, {2, 3});
    TableFaults::failAfter(QStringLiteral(":PRIV:WORK.DB"), TableFaults::Operation::Write);
    if (test.commitByClose) {
      EXPECT_FALSE(writer.close());
      EXPECT_FALSE(writer.isOpen());
    } else {
      EventLoop::turn();
    }
    TableFaults::clear();

    EXPECT_TRUE(sink.currentStatus().contains(QStringLiteral("could not be written and are lost")))
        << sink.currentStatus().toStdString();
    EXPECT_TRUE(sink.currentStatus().contains(QStringLiteral("full"))) << sink.currentStatus().toStdString();
    EXPECT_FALSE(test.next(writer));
    if (!test.commitByClose && std::string(test.name) == "the writer moves") {
      EXPECT_EQ(writer.lastError().code(), StatusCode::Io);
      EXPECT_EQ(writer.errorText(), sink.currentStatus());
    }
    EXPECT_TRUE(test.next(writer)) << "the failure is told once";
    EXPECT_EQ(readAll(QStringLiteral(":PRIV:WORK.DB")), (Rows{{1, "n1", QVariant()}}));
    if (writer.isOpen()) {
      EXPECT_EQ(writer.nRecords(), 1);
      EXPECT_EQ(writer.fieldValue(1).toLongLong(), 1);
      post(writer, {4});  // and it writes again
      ASSERT_TRUE(writer.close());
      EXPECT_EQ(readAll(QStringLiteral(":PRIV:WORK.DB")).size(), 2);
    }
  }
  setMessageSink(nullptr);
}

}  // namespace
}  // namespace host::testing
