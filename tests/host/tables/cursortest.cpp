// tCursor contracts on real table files: opening by name, pending records and
// refused posts, moves and record numbers, locate, scan, empty, copyRecord, and what
// the cursor shows after other connections wrote the file.

#include <QFile>
#include <functional>

#include "host/store/folder/internal/tablefaults.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "tablestestsupport.h"

namespace host::testing {
namespace {

using Rows = QList<QVariantList>;

// Takes the first column, which holds the ID in the tables used here. A blank ID would come out as
// 0.
QList<qint64> idsOf(const Rows& rows) {
  QList<qint64> ids;
  for (const QVariantList& row : rows) ids << row.value(0).toLongLong();
  return ids;
}

class CursorTest : public TablesTest {
 protected:
  // The rows are given out of key order on purpose: the tests expect 10, 20, 30, so record 1 is
  // Alice, record 2 Bob and record 3 Carol. The base class has to be set up before a table can be
  // made.
  void SetUp() override {
    TablesTest::SetUp();
    makeTable(QStringLiteral("PEOPLE.DB"), peopleStructure(KeyKind::Unique),
              {{30, "Carol", 3}, {10, "Alice", 1}, {20, "Bob", 2}});
  }
};

TEST_F(CursorTest, NamesResolveWithoutRegardToCase) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("people.db")));
  EXPECT_EQ(cursor.fieldValue(QStringLiteral("NAME")).toString(), QStringLiteral("Alice"));
  ASSERT_TRUE(cursor.open(QStringLiteral("People")));  // bare name gets .DB; reopening closes first
  EXPECT_EQ(cursor.fieldValue(QStringLiteral("id")).toLongLong(), 10);
  // An unknown field name gives an invalid QVariant, and the reason is left in lastError(); the
  // cursor itself stays usable.
  EXPECT_FALSE(cursor.fieldValue(QStringLiteral("Nope")).isValid());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound);
}

TEST_F(CursorTest, OpeningAMissingOrDamagedTableFailsWithAReason) {
  tCursor cursor;
  EXPECT_FALSE(cursor.open(QStringLiteral("NOSUCH.DB")));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound);
  EXPECT_TRUE(cursor.errorText().contains(QStringLiteral("NOSUCH.DB")));
  EXPECT_FALSE(cursor.isOpen());
  // After a failed open the cursor is closed, and a move on it reports WrongMode instead of the
  // earlier NotFound.
  EXPECT_FALSE(cursor.nextRecord());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::WrongMode);
  if (onServerStore()) return;  // the rest is a damaged file

  // Plain filler bytes under a table's name: the file exists, so the failure has to be Io and not
  // NotFound.
  QFile damaged(workPath(QStringLiteral("BROKEN.DB")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray(8192, 'x'));
  damaged.close();
  EXPECT_FALSE(cursor.open(QStringLiteral("Broken.DB")));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::Io);
  // The same file through Table, which has its own error state and has to report the failure as
  // well.
  Table broken(QStringLiteral("BROKEN.DB"));
  TableStructure structure;
  EXPECT_FALSE(broken.structure(&structure));
  EXPECT_FALSE(broken.lastError().isOk());
}

TEST_F(CursorTest, FailuresOnAFileDamagedWhileOpenAreReported) {
  makeTable(QStringLiteral(":PRIV:BIG.DB"), peopleStructure(KeyKind::Unique));
  {
    tCursor writer;
    ASSERT_TRUE(writer.open(QStringLiteral(":PRIV:BIG.DB")));
    ASSERT_TRUE(writer.edit());
    // Each insertRecord posts the record before it, so the loop needs no updateRecord. The many
    // rows make the file large enough to have a part past its first pages.
    for (int i = 1; i <= 2000; ++i) {
      ASSERT_TRUE(writer.insertRecord());
      ASSERT_TRUE(writer.setFieldValue(1, i));
      ASSERT_TRUE(writer.setFieldValue(2, QStringLiteral("name %1").arg(i)));
    }
  }
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral(":PRIV:BIG.DB")));
  // Overwrite everything after the first pages, WAL included, as a failing disk would.
  for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
    QFile file(privPath(QStringLiteral("BIG.DB")) + suffix);
    if (!file.exists()) continue;
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // The main file is overwritten from byte 12288 and the WAL from byte 32, right after its
    // header. The start of the database stays as it was, so the damage is met when records are
    // read.
    file.seek(suffix.isEmpty() ? 4096 * 3 : 32);
    file.write(QByteArray(size, '\xff'));
    file.close();
  }
  // Record 1500 of 2000 lies well inside the overwritten part, so reaching it means reading
  // damaged pages.
  EXPECT_FALSE(cursor.moveToRecord(1500));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::Io) << cursor.errorText().toStdString();
  // Which step notices the damage is left open; what counts is that the chain does not succeed as
  // a whole and that an error remains set.
  EXPECT_FALSE(cursor.edit() && cursor.insertRecord() && cursor.setFieldValue(1, 5000) && cursor.updateRecord());
  EXPECT_FALSE(cursor.lastError().isOk());
}

TEST_F(CursorTest, RecordNumbersFollowKeyOrderAndMovesStayInBounds) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  EXPECT_EQ(cursor.nRecords(), 3);
  EXPECT_EQ(cursor.recNo(), 1);
  // The cursor opens on record 1, so there is nothing before it.
  EXPECT_FALSE(cursor.priorRecord());
  EXPECT_TRUE(cursor.nextRecord());
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 20);
  EXPECT_TRUE(cursor.end());
  EXPECT_EQ(cursor.recNo(), 3);
  EXPECT_TRUE(cursor.atLast());
  // A move past the last record fails and leaves the cursor on record 3, not on a position behind
  // it.
  EXPECT_FALSE(cursor.nextRecord());
  EXPECT_EQ(cursor.recNo(), 3);
  EXPECT_TRUE(cursor.moveToRecord(2));
  EXPECT_EQ(cursor.fieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Bob"));
  // Numbers run from 1 to 3 here, so 4 and 0 are both refused, and the cursor stays on record 2
  // where the last good move put it.
  EXPECT_FALSE(cursor.moveToRecord(4));
  EXPECT_FALSE(cursor.moveToRecord(0));
  EXPECT_EQ(cursor.recNo(), 2);
  EXPECT_TRUE(cursor.home());
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 10);
}

TEST_F(CursorTest, WritesNeedEditModeAndAnInsertIsPostedByEachWayTheContractNames) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  // A cursor opens for reading, and both starting an insert and changing a field are refused until
  // edit() is called.
  EXPECT_FALSE(cursor.insertRecord());
  EXPECT_EQ(cursor.lastError().code(), StatusCode::WrongMode);
  EXPECT_FALSE(cursor.setFieldValue(2, QStringLiteral("X")));
  ASSERT_TRUE(cursor.edit());

  struct Case {
    const char* name;
    qint64 id;
    std::function<bool(tCursor&)> post;
  };
  // Each entry posts the pending record in its own way and must leave the cursor in edit mode with
  // nothing pending, ready for the next pass. That is why the second insert is cancelled again and
  // endEdit is followed by edit.
  const QList<Case> cases = {
      {"updateRecord", 41, [](tCursor& c) { return c.updateRecord(); }},
      {"next insertRecord", 42, [](tCursor& c) { return c.insertRecord() && c.cancelRecord(); }},
      {"moving off it", 43, [](tCursor& c) { return c.home(); }},
      {"endEdit", 44, [](tCursor& c) { return c.endEdit() && c.edit(); }},
      {"locate", 45, [](tCursor& c) { return c.locate(1, 10); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(cursor.insertRecord());
    EXPECT_TRUE(cursor.hasPendingRecord());
    // An inserted record starts out blank and does not take over the values of the record the
    // cursor was on.
    EXPECT_TRUE(cursor.fieldValue(1).isNull());
    ASSERT_TRUE(cursor.setFieldValue(QStringLiteral("id"), test.id));
    EXPECT_TRUE(test.post(cursor)) << cursor.errorText().toStdString();
    EXPECT_FALSE(cursor.hasPendingRecord());
    // Reads the table separately, so the record has to be stored and not merely shown by this
    // cursor.
    EXPECT_TRUE(idsOf(readAll(QStringLiteral("PEOPLE.DB"))).contains(test.id));
  }
  // Closing is the last way to post. It stands outside the loop because the cursor cannot be used
  // for another pass afterwards.
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 46));
  ASSERT_TRUE(cursor.close());
  EXPECT_EQ(idsOf(readAll(QStringLiteral("PEOPLE.DB"))), (QList<qint64>{10, 20, 30, 41, 42, 43, 44, 45, 46}));
}

TEST_F(CursorTest, AnInsertedRecordTakesItsPlaceInKeyOrder) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  EXPECT_EQ(cursor.nRecords(), 3);
  ASSERT_TRUE(cursor.insertRecord());
  EXPECT_EQ(cursor.recNo(), 4);  // not yet among the records
  ASSERT_TRUE(cursor.setFieldValue(1, 15));
  ASSERT_TRUE(cursor.updateRecord());
  // ID 15 falls between 10 and 20, so the number changes from the provisional 4 to 2, and the next
  // record is 20.
  EXPECT_EQ(cursor.recNo(), 2);
  EXPECT_EQ(cursor.nRecords(), 4);
  ASSERT_TRUE(cursor.nextRecord());
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 20);
}

TEST_F(CursorTest, CancelWithdrawsAndTheCursorStaysWhereItWas) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  // Starting from the middle record tells a return to the old place apart from a jump to the first
  // or last record.
  ASSERT_TRUE(cursor.moveToRecord(2));
  ASSERT_TRUE(cursor.insertRecord());
  ASSERT_TRUE(cursor.setFieldValue(1, 99));
  ASSERT_TRUE(cursor.cancelRecord());
  EXPECT_EQ(cursor.recNo(), 2);
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 20);

  // Writing a field starts a pending change without any insertRecord, and reads show the new value
  // at once.
  ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("Robert")));
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Robert"));
  ASSERT_TRUE(cursor.cancelRecord());
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Bob"));
  ASSERT_TRUE(cursor.close());
  // Row 1, column 1 counting from 0 is the name of ID 20. Closing after the cancel must not have
  // written "Robert".
  EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")).value(1).value(1).toString(), QStringLiteral("Bob"));
  EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")).size(), 3);
}

TEST_F(CursorTest, ARefusedPostKeepsTheRecordPendingAndCutsNothing) {
  struct Case {
    const char* name;
    QVariant id;
    StatusCode code;
    const char* message;
  };
  // Two different reasons share the code KeyViolation, so the message has to tell them apart; it
  // is compared word for word.
  const QList<Case> cases = {
      {"duplicate key", 20, StatusCode::KeyViolation, "Key violation: a record with ID 20 exists"},
      {"blank key", QVariant(), StatusCode::KeyViolation, "Key violation: the key field ID is blank"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    tCursor cursor;
    ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
    ASSERT_TRUE(cursor.edit());
    // With the cursor on record 3 before the insert, the duplicate of 20 belongs to a record other
    // than the one it came from.
    ASSERT_TRUE(cursor.moveToRecord(3));
    ASSERT_TRUE(cursor.insertRecord());
    ASSERT_TRUE(cursor.setFieldValue(1, test.id));
    ASSERT_TRUE(cursor.setFieldValue(2, QStringLiteral("Dave")));
    EXPECT_FALSE(cursor.updateRecord());
    EXPECT_EQ(cursor.lastError().code(), test.code);
    EXPECT_EQ(cursor.errorText(), QString::fromUtf8(test.message));
    EXPECT_TRUE(cursor.hasPendingRecord());
    EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Dave"));
    // A move whose post fails does not move; endEdit stays in edit mode; close
    // leaves the cursor open on the record, still pending.
    EXPECT_FALSE(cursor.home());
    EXPECT_FALSE(cursor.endEdit());
    EXPECT_TRUE(cursor.isEdit());
    EXPECT_FALSE(cursor.close());
    EXPECT_TRUE(cursor.isOpen() && cursor.isEdit() && cursor.hasPendingRecord());
    EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Dave"));
    EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")).size(), 3);
    // Mended, the same record posts.
    ASSERT_TRUE(cursor.setFieldValue(1, 25));
    EXPECT_TRUE(cursor.updateRecord()) << cursor.errorText().toStdString();
    EXPECT_EQ(cursor.recNo(), 3);
    // Removes the record with ID 25 again, so that the next case and the check after the loop find
    // the three original records.
    ASSERT_TRUE(cursor.deleteRecord());
  }

  // A change of an existing record onto another's key is refused the same way.
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  // The cursor has just been opened and stands on ID 10, so this tries to give record 1 the key of
  // record 3.
  ASSERT_TRUE(cursor.setFieldValue(1, 30));
  EXPECT_FALSE(cursor.updateRecord());
  EXPECT_EQ(cursor.errorText(), QStringLiteral("Key violation: a record with ID 30 exists"));
  ASSERT_TRUE(cursor.cancelRecord());
  EXPECT_EQ(idsOf(readAll(QStringLiteral("PEOPLE.DB"))), (QList<qint64>{10, 20, 30}));
}

TEST_F(CursorTest, AValueThatDoesNotFitIsRefusedAtOnceAndNothingChanges) {
  struct Case {
    int field;
    QVariant value;
    const char* message;
  };
  // Each value is just one past a limit, or not a number at all. The message names the field and,
  // for a limit, what would fit.
  const QList<Case> cases = {
      {2, QString(21, QLatin1Char('x')), "Name: 21 characters, at most 20 fit"},
      {3, 32768, "Count: 32768 is out of range (-32768 to 32767)"},
      {1, 2147483648LL, "ID: 2147483648 is out of range (-2147483648 to 2147483647)"},
      {3, QStringLiteral("4x2"), "Count: \"4x2\" is not a whole number"},
  };
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    EXPECT_FALSE(cursor.setFieldValue(test.field, test.value));
    EXPECT_EQ(cursor.lastError().code(), StatusCode::InvalidValue);
    EXPECT_EQ(cursor.errorText(), QString::fromUtf8(test.message));
    // The value is checked before a change begins, so a refused one leaves nothing pending that a
    // later move would try to post.
    EXPECT_FALSE(cursor.hasPendingRecord());
  }
  // The limits themselves are accepted: 20 characters in Name and -32768 in Count.
  EXPECT_TRUE(cursor.setFieldValue(2, QString(20, QLatin1Char('x'))));
  EXPECT_TRUE(cursor.setFieldValue(3, -32768));
  EXPECT_TRUE(cursor.updateRecord());
  EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")).first(),
            (QVariantList{10LL, QString(20, QLatin1Char('x')), -32768LL}));
}

// A table that carries a document's date (DateMon, DateDay, DateYear) keeps only
// dates that can exist, whoever posts them; the user's work tables take any.
TEST_F(CursorTest, ATableWithADocumentDateTakesOnlyDatesThatCanExist) {
  TableStructure dated;
  dated.fields = {{QStringLiteral("ID"), FieldType::LongInteger, 0},
                  {QStringLiteral("DateMon"), FieldType::Short, 0},
                  {QStringLiteral("DateDay"), FieldType::Short, 0},
                  {QStringLiteral("DateYear"), FieldType::Short, 0},
                  {QStringLiteral("Title"), FieldType::Alpha, 20}};
  dated.keyKind = KeyKind::Unique;
  dated.keyFieldCount = 1;
  makeTable(QStringLiteral("DOCS.DB"), dated);
  makeTable(QStringLiteral(":PRIV:DOCS.DB"), dated);
  const struct {
    int month, day, year;
    const char* refusal;  // nullptr: stored
  } cases[] = {
      {13, 15, 1998, "DateMon: there is no month 13"},
      {-1, 1, 1998, "DateMon: there is no month -1"},
      {2, 31, 1998, "DateDay: 2/31/1998 is no day of the calendar"},
      {2, 29, 1999, "DateDay: 2/29/1999 is no day of the calendar"},
      {2, 29, 1900, "DateDay: 2/29/1900 is no day of the calendar"},
      {0, 45, 98, "DateDay: there is no day 45"},
      {0, 15, 98, "DateDay: a day (15) needs a month"},
      {1, 1, 10000, "DateYear: the year 10000 is not a year of four digits"},
      {2, 29, 2000, nullptr},
      {5, 0, 1998, nullptr},
      {0, 0, 1998, nullptr},
      {12, 31, 98, nullptr},
      {0, 0, 0, nullptr},
  };
  tCursor shared, own;
  ASSERT_TRUE(shared.open(QStringLiteral("DOCS.DB")) && shared.edit());
  ASSERT_TRUE(own.open(QStringLiteral(":PRIV:DOCS.DB")) && own.edit());
  QList<qint64> stored;
  qint64 id = 0;
  for (const auto& date : cases) {
    SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(date.month).arg(date.day).arg(date.year).toStdString());
    ++id;
    for (tCursor* cursor : {&shared, &own}) {
      ASSERT_TRUE(cursor->insertRecord());
      ASSERT_TRUE(cursor->setFieldValue(1, id) && cursor->setFieldValue(2, date.month) &&
                  cursor->setFieldValue(3, date.day) && cursor->setFieldValue(4, date.year));
    }
    EXPECT_TRUE(own.updateRecord()) << own.errorText().toStdString();
    if (!date.refusal) {
      EXPECT_TRUE(shared.updateRecord()) << shared.errorText().toStdString();
      stored << id;
      continue;
    }
    EXPECT_FALSE(shared.updateRecord());
    EXPECT_EQ(shared.lastError().code(), StatusCode::InvalidValue);
    EXPECT_EQ(shared.errorText(), QString::fromUtf8(date.refusal));
    ASSERT_TRUE(shared.cancelRecord());
  }
  EXPECT_EQ(idsOf(readAll(QStringLiteral("DOCS.DB"))), stored);
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:DOCS.DB")).size(), id);

  // A change is held to the rule once it touches the date: the 29th stays a day of
  // February 2000 only while the year stays leap; the title alone changes freely.
  ASSERT_TRUE(shared.locate(1, 9));
  ASSERT_TRUE(shared.setFieldValue(4, 2001));
  EXPECT_FALSE(shared.updateRecord());
  EXPECT_EQ(shared.errorText(), QStringLiteral("DateDay: 2/29/2001 is no day of the calendar"));
  ASSERT_TRUE(shared.cancelRecord());
  ASSERT_TRUE(shared.setFieldValue(5, QStringLiteral("renamed")));
  EXPECT_TRUE(shared.updateRecord()) << shared.errorText().toStdString();
  EXPECT_EQ(readAll(QStringLiteral("DOCS.DB"))[0].mid(1), (QVariantList{2LL, 29LL, 2000LL, QStringLiteral("renamed")}));
}

TEST_F(CursorTest, LocateFindsFirstAndNextMatchesInRecordOrder) {
  // This table is not ordered by ID: the records keep the order given here, so the matches for 7
  // are numbers 1, 3 and 4.
  makeTable(QStringLiteral("DETAIL.DB"), peopleStructure(KeyKind::Index),
            {{7, "ärzte", 1}, {5, "x", 1}, {7, "Zeta", 2}, {7, "ÄRZTE", 3}, {8, "y", 1}});
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("DETAIL.DB")));
  ASSERT_TRUE(cursor.locate(1, 7));
  EXPECT_EQ(cursor.recNo(), 1);
  ASSERT_TRUE(cursor.locateNext(1, 7));
  EXPECT_EQ(cursor.recNo(), 3);
  ASSERT_TRUE(cursor.locateNext(1, 7));
  EXPECT_EQ(cursor.recNo(), 4);
  // No match is left after record 4. The search does not start over from the top, and the cursor
  // keeps its place.
  EXPECT_FALSE(cursor.locateNext(1, 7));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::NotFound);
  EXPECT_EQ(cursor.recNo(), 4);  // stays

  // Text compares ignoring case, for letters beyond ASCII too; a number given as text.
  ASSERT_TRUE(cursor.locate(2, QStringLiteral("Ärzte")));
  EXPECT_EQ(cursor.fieldValue(3).toLongLong(), 1);
  ASSERT_TRUE(cursor.locateNext(2, QStringLiteral("ärzte")));
  EXPECT_EQ(cursor.fieldValue(3).toLongLong(), 3);
  // The text "8" is converted to the field's type before comparing and finds record 5.
  ASSERT_TRUE(cursor.locate(1, QStringLiteral("8")));
  EXPECT_EQ(cursor.recNo(), 5);
  EXPECT_FALSE(cursor.locate(1, 6));
  EXPECT_EQ(cursor.recNo(), 5);
  // A field number that does not exist, and below it a text that is no number, fail for reasons of
  // their own; the second gives InvalidValue, where a plain miss gives NotFound.
  EXPECT_FALSE(cursor.locate(9, 6));
  EXPECT_FALSE(cursor.locate(1, QStringLiteral("seven")));
  EXPECT_EQ(cursor.lastError().code(), StatusCode::InvalidValue);

  // On the keyed table, locate by key gives the record number in key order.
  tCursor people;
  ASSERT_TRUE(people.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(people.locate(1, 30));
  EXPECT_EQ(people.recNo(), 3);
  // Name is not the key, yet the match still reports its number in key order.
  ASSERT_TRUE(people.locate(2, QStringLiteral("bob")));
  EXPECT_EQ(people.recNo(), 2);
}

TEST_F(CursorTest, ScanVisitsEachRecordOnceEvenWhenTheBodyMovesKeys) {
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  QList<qint64> seen;
  ASSERT_TRUE(cursor.scan([&] {
    seen << cursor.fieldValue(1).toLongLong();
    // Moving each record past all others would make a naive index walk see it again.
    return cursor.setFieldValue(1, cursor.fieldValue(1).toLongLong() + 100);
  }));
  EXPECT_EQ(seen, (QList<qint64>{10, 20, 30}));
  // The scan posts a change when it moves on, and this call settles what the last visit may have
  // left pending.
  ASSERT_TRUE(cursor.updateRecord());
  EXPECT_EQ(idsOf(readAll(QStringLiteral("PEOPLE.DB"))), (QList<qint64>{110, 120, 130}));

  int visits = 0;
  // A body that returns false ends the scan early, which still counts as success. The second visit
  // evaluates 2 < 2, so the cursor stays on record 2.
  ASSERT_TRUE(cursor.scan([&] { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
  EXPECT_EQ(cursor.recNo(), 2);
}

// Past the few records above: a scan reads a large table in parts (the server store
// fetches it in batches), and still visits each record once, in record order, with
// what another cursor deletes ahead of it skipped and what the body writes kept.
TEST_F(CursorTest, AScanOfALargeTableVisitsEachRecordOnceInOrder) {
  QList<QVariantList> rows;
  // The rows are created from 1200 down to 1, so the ascending order seen later has to come from
  // the key and not from the order of insertion.
  for (qint64 id = 1200; id >= 1; --id) rows << QVariantList{id, QStringLiteral("n%1").arg(id), QVariant()};
  makeTable(QStringLiteral("MANY.DB"), peopleStructure(KeyKind::Unique), rows);
  tCursor cursor;
  tCursor other;
  ASSERT_TRUE(cursor.open(QStringLiteral("MANY.DB")) && cursor.edit());
  ASSERT_TRUE(other.open(QStringLiteral("MANY.DB")) && other.edit());
  QList<qint64> seen;
  ASSERT_TRUE(cursor.scan([&] {
    const qint64 id = cursor.fieldValue(1).toLongLong();
    seen << id;
    // Record 1100 is deleted while the scan is at record 10, long before it is reached. A scan
    // that worked from a list of records taken at the start would still visit it.
    if (id == 10) {
      // Another cursor deletes a record far ahead, in a later part of the table.
      EXPECT_TRUE(other.locate(1, qint64(1100)) && other.deleteRecord()) << other.errorText().toStdString();
    }
    // Writes to each visited record, so posting the changes is interleaved with reading further
    // parts of the table.
    return cursor.setFieldValue(3, id % 7);
  }));
  QList<qint64> expected;
  for (qint64 id = 1; id <= 1200; ++id)
    if (id != 1100) expected << id;
  EXPECT_EQ(seen, expected);
  ASSERT_TRUE(cursor.updateRecord());
  const QList<QVariantList> stored = readAll(QStringLiteral("MANY.DB"));
  ASSERT_EQ(stored.size(), 1199);
  // 1200 % 7 is 3. Checking the last row shows that the body's writes lasted to the end of the
  // scan.
  EXPECT_EQ(stored.last().value(2).toLongLong(), 1200 % 7);
}

TEST_F(CursorTest, FieldsReadLateAreThoseOfTheRecordTheCursorStandsOn) {
  // Scans and locates decode a record's fields only when one is read; whatever is
  // read later, after the cursor stopped, moved on or failed to move, is the
  // current record's.
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  QStringList names;
  ASSERT_TRUE(cursor.scan([&] {
    const qint64 count = cursor.fieldValue(3).toLongLong();
    // Alice has count 1 and Bob 2, so the body reads a second field only on Alice and the scan
    // stops on Bob.
    if (count == 1) {
      EXPECT_FALSE(cursor.isEmpty());  // an operation between two reads of the record
      names << cursor.fieldValue(2).toString();
    }
    return count < 2;
  }));
  EXPECT_EQ(names, QStringList{QStringLiteral("Alice")});
  // This name was not read during the scan, so it is fetched only now and has to be Bob's, not the
  // one read last.
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Bob"));
  ASSERT_TRUE(cursor.scan([] { return true; }));
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Carol"));
  EXPECT_EQ(cursor.fieldValue(1).toLongLong(), 30);

  ASSERT_TRUE(cursor.locate(2, QStringLiteral("bob")));
  // Two failed searches, one by key and one through the names. Neither may leave the fields of a
  // record it merely looked at.
  EXPECT_FALSE(cursor.locate(1, 99));
  EXPECT_FALSE(cursor.locate(2, QStringLiteral("nobody")));
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Bob"));
  EXPECT_EQ(cursor.fieldValue(3).toLongLong(), 2);
  ASSERT_TRUE(cursor.locate(1, 10));
  tCursor copy;
  ASSERT_TRUE(copy.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(copy.edit());
  ASSERT_TRUE(copy.insertRecord());
  // The source has just been located and its name not read since, so the copy has to obtain fields
  // that may not have been decoded yet.
  ASSERT_TRUE(copy.copyRecord(cursor));
  ASSERT_TRUE(copy.setFieldValue(1, 40));
  ASSERT_TRUE(copy.endEdit());
  EXPECT_EQ(readAll(QStringLiteral("PEOPLE.DB")).last(), (QVariantList{40, QStringLiteral("Alice"), 1}));
  // Being copied from, and having a record added by another cursor, changes neither the source's
  // record nor its number, since 40 sorts after 10.
  EXPECT_EQ(cursor.fieldValue(2).toString(), QStringLiteral("Alice"));
  EXPECT_EQ(cursor.recNo(), 1);
}

TEST_F(CursorTest, EmptyRemovesEveryRecordInEditModeOrNot) {
  for (const bool inEdit : {false, true}) {
    SCOPED_TRACE(inEdit ? "in edit mode" : "not in edit mode");
    // The flag becomes part of the name, so each pass works on a table of its own.
    makeTable(QStringLiteral(":PRIV:WORK%1.DB").arg(inEdit), peopleStructure(KeyKind::Index),
              {{1, "a", 1}, {2, "b", 2}});
    tCursor cursor;
    ASSERT_TRUE(cursor.open(QStringLiteral(":PRIV:WORK%1.DB").arg(inEdit)));
    if (inEdit) {
      ASSERT_TRUE(cursor.edit());
    }
    EXPECT_FALSE(cursor.isEmpty());
    EXPECT_EQ(cursor.nRecords(), 2);
    ASSERT_TRUE(cursor.empty());
    EXPECT_TRUE(cursor.isEmpty());
    EXPECT_EQ(cursor.nRecords(), 0);
    // With no records left there is no current one: the number is 0, and home() fails because
    // there is nowhere to go.
    EXPECT_EQ(cursor.recNo(), 0);
    EXPECT_FALSE(cursor.home());
    EXPECT_TRUE(Table(QStringLiteral(":PRIV:WORK%1.DB").arg(inEdit)).isEmpty());
    if (inEdit) {
      // An emptied table takes new records straight away, and counting starts again at 1.
      ASSERT_TRUE(cursor.insertRecord());
      ASSERT_TRUE(cursor.setFieldValue(1, 3));
      ASSERT_TRUE(cursor.updateRecord());
      EXPECT_EQ(cursor.nRecords(), 1);
      EXPECT_EQ(cursor.recNo(), 1);
    }
  }
}

// The questions answer only what they read: a cursor, or a whole-table operation,
// that cannot read the table says false and why, never "empty" or "at the last".
TEST_F(CursorTest, IsEmptyAndAtLastGiveNoAnswerWhenTheyCannotRead) {
  makeTable(QStringLiteral(":PRIV:NONE.DB"), peopleStructure(KeyKind::Unique));
  struct Case {
    const char* name;
    std::function<bool(tCursor&)> ask;
    // Tells the fault loop whether the question needs the disk even when the cursor has no record.
    bool readsWithoutARecord;  // atLast knows a cursor with no record is at no record
  };
  const QList<Case> questions = {
      {"isEmpty", [](tCursor& cursor) { return cursor.isEmpty(); }, true},
      {"atLast", [](tCursor& cursor) { return cursor.atLast(); }, false},
  };
  TableFaults::install();
  for (const Case& question : questions) {
    SCOPED_TRACE(question.name);
    tCursor closed;
    EXPECT_FALSE(question.ask(closed));
    EXPECT_EQ(closed.lastError().code(), StatusCode::WrongMode);

    // The answers when the table reads: an empty table is empty and has no record
    // past the last; record 1 of 3 is neither.
    tCursor none;
    ASSERT_TRUE(none.open(QStringLiteral(":PRIV:NONE.DB")));
    // Both questions are true for the empty table and false for record 1 of 3, so the false
    // expected from a failed read can be told from a real answer by lastError().
    EXPECT_TRUE(question.ask(none));
    tCursor people;
    ASSERT_TRUE(people.open(QStringLiteral("PEOPLE.DB")));
    EXPECT_FALSE(question.ask(people));
    EXPECT_TRUE(people.lastError().isOk());

    for (tCursor* cursor : {&none, &people}) {
      // atLast on the empty table can answer without reading, so an injected read fault would not
      // be noticed there and the case is left out.
      if (cursor == &none && !question.readsWithoutARecord) continue;
      TableFaults::failAfter(cursor->tableName(), TableFaults::Operation::Read);
      EXPECT_FALSE(question.ask(*cursor)) << cursor->tableName().toStdString();
      EXPECT_EQ(cursor->lastError().code(), StatusCode::Io) << cursor->errorText().toStdString();
      // The fault is removed before the next cursor is tried, so each failure comes from its own
      // injection.
      TableFaults::clear();
    }
    // Once reads work again the same cursor answers true: the failure was not remembered as a
    // result.
    EXPECT_TRUE(question.ask(none)) << "the disk works again";
  }

  TableFaults::failAfter(QStringLiteral(":PRIV:NONE.DB"), TableFaults::Operation::Read);
  Table unreadable(QStringLiteral(":PRIV:NONE.DB"));
  EXPECT_FALSE(unreadable.isEmpty());
  EXPECT_EQ(unreadable.lastError().code(), StatusCode::Io) << unreadable.lastError().message().toStdString();
  TableFaults::clear();
  // The same Table object that failed a moment ago answers correctly once the fault is gone.
  EXPECT_TRUE(unreadable.isEmpty());
}

// A scan body may change the record it is on; what would move the cursor under the
// scan is refused and changes nothing, and the scan visits every record.
TEST_F(CursorTest, AScanBodyMayChangeItsRecordButNotMoveOrReopenTheCursor) {
  struct Case {
    const char* name;
    std::function<bool(tCursor&)> operation;
  };
  // Even calls that would end up on the same record, such as locating 10 while on 10, are in the
  // list: the refusal depends on the scan running, not on where the call would lead.
  const QList<Case> refused = {
      {"home", [](tCursor& c) { return c.home(); }},
      {"end", [](tCursor& c) { return c.end(); }},
      {"nextRecord", [](tCursor& c) { return c.nextRecord(); }},
      {"priorRecord", [](tCursor& c) { return c.priorRecord(); }},
      {"moveToRecord", [](tCursor& c) { return c.moveToRecord(1); }},
      {"locate", [](tCursor& c) { return c.locate(1, 10); }},
      {"locateNext", [](tCursor& c) { return c.locateNext(1, 10); }},
      {"insertRecord", [](tCursor& c) { return c.insertRecord(); }},
      {"empty", [](tCursor& c) { return c.empty(); }},
      {"setGenFilter",
       [](tCursor& c) {
         return c.setGenFilter({{QStringLiteral("ID"), QStringLiteral("10")}});
       }},
      {"scan", [](tCursor& c) { return c.scan([] { return true; }); }},
      {"open", [](tCursor& c) { return c.open(QStringLiteral("PEOPLE.DB")); }},
      {"close", [](tCursor& c) { return c.close(); }},
  };
  tCursor cursor;
  ASSERT_TRUE(cursor.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(cursor.edit());
  QList<qint64> seen;
  ASSERT_TRUE(cursor.scan([&] {
    seen << cursor.fieldValue(1).toLongLong();
    for (const Case& operation : refused) {
      EXPECT_FALSE(operation.operation(cursor)) << operation.name;
      // The code has to be WrongMode each time. On the last record nextRecord would return false
      // anyway, so the return value alone would not prove the refusal.
      EXPECT_EQ(cursor.lastError().code(), StatusCode::WrongMode) << operation.name;
      EXPECT_EQ(cursor.fieldValue(1).toLongLong(), seen.last()) << operation.name;
    }
    EXPECT_TRUE(cursor.isOpen());
    // As many records have been seen as the current number says, so none of the refused calls has
    // shifted the scan.
    EXPECT_EQ(cursor.recNo(), seen.size());
    // The one permitted change comes after the refused calls. Counts 1, 2, 3 become 10, 20, 30,
    // and a record visited twice would show up as 100 or more.
    return cursor.setFieldValue(3, cursor.fieldValue(3).toLongLong() * 10);
  }));
  EXPECT_EQ(seen, (QList<qint64>{10, 20, 30}));
  // Closing is allowed again once the scan is over, and it posts any change still pending.
  ASSERT_TRUE(cursor.close());
  EXPECT_EQ(
      readAll(QStringLiteral("PEOPLE.DB")),
      (Rows{{10, QStringLiteral("Alice"), 10}, {20, QStringLiteral("Bob"), 20}, {30, QStringLiteral("Carol"), 30}}));
}

TEST_F(CursorTest, CopyRecordTakesTheOtherCursorsValuesByPosition) {
  TableStructure wide = peopleStructure(KeyKind::None);
  wide.fields[1].name = QStringLiteral("Other");  // names differ, positions count
  makeTable(QStringLiteral(":PRIV:ONE.DB"), wide);
  tCursor source;
  ASSERT_TRUE(source.open(QStringLiteral("PEOPLE.DB")));
  // The source needs no edit mode, being only read. Record 2 is used so that a copy of the first
  // record by mistake would be noticed.
  ASSERT_TRUE(source.moveToRecord(2));
  tCursor target;
  ASSERT_TRUE(target.open(QStringLiteral(":PRIV:ONE.DB")));
  EXPECT_FALSE(target.copyRecord(source));  // needs edit mode
  ASSERT_TRUE(target.edit());
  ASSERT_TRUE(target.empty());
  ASSERT_TRUE(target.insertRecord());
  ASSERT_TRUE(target.copyRecord(source)) << target.errorText().toStdString();
  EXPECT_TRUE(target.hasPendingRecord());
  ASSERT_TRUE(target.endEdit());
  ASSERT_TRUE(target.close());
  EXPECT_EQ(readAll(QStringLiteral(":PRIV:ONE.DB")), (Rows{{20LL, QStringLiteral("Bob"), 2LL}}));

  // A value that does not fit the target's field is refused, and nothing is taken.
  TableStructure narrow = peopleStructure(KeyKind::None);
  // "Bob" has three characters and the field now holds two.
  narrow.fields[1].size = 2;
  makeTable(QStringLiteral(":PRIV:NARROW.DB"), narrow);
  tCursor small;
  ASSERT_TRUE(small.open(QStringLiteral(":PRIV:NARROW.DB")));
  ASSERT_TRUE(small.edit());
  ASSERT_TRUE(small.insertRecord());
  EXPECT_FALSE(small.copyRecord(source));
  EXPECT_EQ(small.lastError().code(), StatusCode::InvalidValue);
  // The ID would have fitted, but it is still blank: a copy that fails on one field leaves the
  // others untouched too.
  EXPECT_TRUE(small.fieldValue(1).isNull());
}

TEST_F(CursorTest, CountsAndPositionsFollowWhatOtherConnectionsPost) {
  tCursor viewer;
  ASSERT_TRUE(viewer.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(viewer.moveToRecord(2));  // 20
  EXPECT_EQ(viewer.nRecords(), 3);

  tCursor other;
  ASSERT_TRUE(other.open(QStringLiteral("PEOPLE.DB")));
  ASSERT_TRUE(other.edit());
  ASSERT_TRUE(other.insertRecord());
  ASSERT_TRUE(other.setFieldValue(1, 5));
  ASSERT_TRUE(other.updateRecord());
  EXPECT_EQ(viewer.nRecords(), 4);
  // ID 5 sorts first, so the order is 5, 10, 20, 30. The viewer stays on ID 20 and its number goes
  // from 2 to 3 without a call that moves it.
  EXPECT_EQ(viewer.recNo(), 3);
  EXPECT_EQ(viewer.fieldValue(1).toLongLong(), 20);

  // The viewer's record is changed, then deleted by the other cursor.
  ASSERT_TRUE(other.locate(1, 20));
  ASSERT_TRUE(other.setFieldValue(2, QStringLiteral("Bobby")));
  ASSERT_TRUE(other.updateRecord());
  EXPECT_EQ(viewer.recNo(), 3);
  // The viewer shows the new name without being reopened or moved, so it does not hold on to
  // values it read earlier.
  EXPECT_EQ(viewer.fieldValue(2).toString(), QStringLiteral("Bobby"));
  ASSERT_TRUE(other.deleteRecord());
  // When its record is deleted elsewhere the viewer keeps the number and takes the record that
  // moved up: of 5, 10, 30, number 3 is ID 30.
  EXPECT_EQ(viewer.recNo(), 3);
  EXPECT_EQ(viewer.fieldValue(1).toLongLong(), 30);
  EXPECT_EQ(viewer.nRecords(), 3);
}

TEST_F(CursorTest, ARunOfLocatesSeesWritesOfAnotherCursorOfThisProcess) {
  makeTable(QStringLiteral("DETAIL.DB"), peopleStructure(KeyKind::Index), {{1, "a", 1}});
  tCursor reader;
  ASSERT_TRUE(reader.open(QStringLiteral("DETAIL.DB")));
  tCursor writer;
  ASSERT_TRUE(writer.open(QStringLiteral("DETAIL.DB")));
  ASSERT_TRUE(writer.edit());
  for (int id = 2; id <= 5; ++id) {
    // The reader searches just before each write, so that anything it keeps between searches would
    // be out of date when it looks for the new record below.
    ASSERT_TRUE(reader.locate(1, id - 1));
    ASSERT_TRUE(writer.insertRecord());
    ASSERT_TRUE(writer.setFieldValue(1, id));
    ASSERT_TRUE(writer.updateRecord());
    // The record was posted by the other cursor a moment ago. A reader still searching the table
    // as it was at its previous locate would miss it.
    EXPECT_TRUE(reader.locate(1, id)) << id;
  }
}

}  // namespace
}  // namespace host::testing
