#pragma once
// What every store provides beneath the table API (host/tables): the folder store
// (host/store/folder, one SQLite file per table) today, a database server later.
// Modules, forms and the driver never see a store; tCursor and Table ask the
// session's store (host/tables/internal/currentstore.h) for an engine and go
// through it. docs/store.md tells how the layers fit and how a store plugs in.
//
// A store
//   - opens tables by the name a module gives: a catalogue table, or one of the
//     user's private work tables (":PRIV:NAME"), names resolved without regard to
//     case;
//   - keeps each table's structure (fields, types, sizes, key) with it and refuses a
//     value the field cannot hold, with the same messages on every store;
//   - runs reads and writes in transactions of its own choosing, so that a post
//     commits when the call returns (work tables may group theirs) and a scan reads
//     one state of the table;
//   - tells an open cursor when anyone else has changed its table;
//   - takes record locks that hold across processes and machines, names the holder
//     (user and machine) of a lock it refuses, and never leaves a lock behind when
//     the holder ends;
//   - copies or replaces a table whole, never leaving it half-written;
//   - runs the set-wise operations (emptyWhole, appendField, appendDatedWithin,
//     appendMatchingKeys) inside the store, in one write transaction each;
//   - runs a QBE query's one statement inside the store (StoreQueryRun), and
//     supplies the SQL dialect (sqldialect.h) that criteria and the QBE engine write
//     their statements in;
//   - compares text by foldText (host/values/textfold.h).

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>

#include "host/status.h"
#include "host/store/storecursor.h"
#include "host/store/storefulltext.h"
#include "host/store/tablestructure.h"

namespace host {

class SqlDialect;

// The stored parts of a record's date, by field name (Table::DateFields).
struct DateFields {
  QString year, month, day;
};

// How a set-wise match compares an entry with a value (Table::TextMatch).
enum class TextMatch { Equal, Contains };

// The whole-table operations on one table, by name; the contract is Table's
// (host/tables/table.h), which hands each call to one of these.
class StoreTable {
 public:
  virtual ~StoreTable() = default;

  virtual bool copy(const QString& targetName) = 0;
  virtual bool copyDeferred(const QString& targetName) = 0;
  virtual bool deferredSourceUnchanged() const = 0;
  virtual bool makeDeferredCopy() = 0;
  virtual bool isEmpty() = 0;
  virtual bool exists() const = 0;
  virtual bool recordCount(qint64* records) = 0;
  virtual bool create(const TableStructure& structure) = 0;
  virtual bool structure(TableStructure* out) = 0;

  virtual bool emptyWhole() = 0;
  virtual bool appendField(const QString& targetName, const QString& field, qint64* appended) = 0;
  virtual bool replaceByField(const QString& targetName, const QString& field, qint64* appended) = 0;
  virtual bool appendDatedWithin(const QString& targetName, const DateFields& fields, const QDate& first,
                                 const QDate& last, qint64* appended) = 0;
  virtual bool appendMatchingKeys(const QString& targetName, const QString& keyField, const QString& detailName,
                                  const QString& entryField, const QStringList& values, TextMatch match,
                                  qint64* appended) = 0;

  virtual Status lastError() const = 0;
  // After a failed set-wise operation: the table it could not use, by the name
  // given, and whether writing it failed (else reading it).
  virtual QString failedTable() const = 0;
  virtual bool failedWriting() const = 0;
};

// One SELECT with its bound parameters, and the structure of the table its rows fill.
struct QueryStatement {
  QString sql;              // SELECT ... ORDER BY ...
  QVariantList parameters;  // bound in order
  TableStructure answer;    // the selected fields; KeyKind::None
};

// One run of a QBE query (host/qbe/query.h) on a store: the tables it reads, then
// its answer, made by the one statement inside the store.
class StoreQueryRun {
 public:
  virtual ~StoreQueryRun() = default;
  // Makes the table named name an input of the statement, or finds it one already
  // (two names of one table are one input): *input is its number, from 0 in the
  // order inputs were first added; the statement reads it as
  // dialect().recordsOf(*schema); *structure is read for a new input only. False with NotFound (*missing true) when
  // there is no such table, or with the reason when it cannot be read.
  virtual bool addInput(const QString& name, int* input, QString* schema, TableStructure* structure, bool* missing,
                        Status* error) = 0;
  // Runs statement over the inputs and puts its rows, as a new table of
  // statement.answer's structure, in place of the table named answerTable. The
  // target is either as it was or the whole answer. False with the reason.
  virtual bool writeAnswer(const QString& answerTable, const QueryStatement& statement, Status* error) = 0;
};

// The records of another table that belong to a master record: those whose field
// holds the master record's value.
struct LinkedRecords {
  QString table;   // the linked table ("TAVOKEYS.DB")
  QString field;   // its field that holds the master record's value ("ID")
  QVariant value;  // the master record's value of that field; a blank one links nothing
};

// One master record's deletion with its linked records, as one change that other
// users see whole or not at all (host/tables/linkeddelete.h gives the contract).
class StoreLinkedDelete {
 public:
  virtual ~StoreLinkedDelete() = default;
  virtual bool check(qint64* linkedCount) = 0;
  virtual bool run() = 0;
  virtual Status lastError() const = 0;
};

// Many records added to one table in one write transaction, for an import: nothing
// of it is seen by others until commit(), and rollback() (or dropping the writer)
// leaves the table as it was. After a commit, undo() takes the records it added out
// again, in one transaction of its own: what an import does when a later table of
// the same import cannot be committed. Each value is checked against its field as a
// cursor's post checks it; a value that does not fit is refused, never cut. Every
// false return keeps the reason in lastError().
class StoreTableWriter {
 public:
  virtual ~StoreTableWriter() = default;
  // Opens the table (a name as modules give it) and begins the write transaction.
  virtual bool open(const QString& tableName) = 0;
  virtual const TableStructure& structure() const = 0;
  virtual const QString& displayName() const = 0;
  // Adds one record: values by field position, as stored (null for blank, qint64 or
  // QString). False, with nothing added, when a value does not fit or the key is taken.
  virtual bool insert(const QVariantList& values) = 0;
  virtual bool commit() = 0;
  virtual void rollback() = 0;
  virtual bool undo() = 0;
  virtual qint64 added() const = 0;
  virtual Status lastError() const = 0;
};

// Which keys a table holds, for an import's check of many numbers: one read
// transaction for a run of look-ups, rather than one each.
class StoreKeyProbe {
 public:
  virtual ~StoreKeyProbe() = default;
  // Opens the table (a name as modules give it) to look up values of keyField, a
  // number field. False with the reason.
  virtual bool open(const QString& tableName, const QString& keyField, Status* error) = 0;
  // Look-ups from now on read one state of the table.
  virtual void beginReading() = 0;
  // True when a record holds key. A look-up that cannot be answered says true (an
  // import then takes no key it could not check) and lastError() says why.
  virtual bool used(qint64 key) = 0;
  // The highest value of the field; 0 when the table is empty, and 0 with
  // lastError() set when it cannot be read.
  virtual qint64 highest() = 0;
  // Why the last used() or highest() could not be answered; Ok when it was.
  virtual Status lastError() const = 0;
};

// The values of one field of a detail table, for key after key in ascending order,
// as an export reads them beside the main table: one walk of the key index serves a
// run of keys, and the whole run reads one state of the table.
class StoreDetailLookup {
 public:
  virtual ~StoreDetailLookup() = default;
  // Opens table to read valueField by keyField (a number field). False with the
  // reason: NotFound for a missing table or field.
  virtual bool open(const QString& table, const QString& keyField, const QString& valueField, Status* error) = 0;
  // The non-blank values of key; keys may come in any order, ascending is fastest.
  virtual bool values(qint64 key, QStringList* out, Status* error) = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // A cursor engine with no table open; the caller owns it.
  virtual std::unique_ptr<StoreCursor> newCursor() = 0;
  // The whole-table operations on the table named name; the caller owns them.
  virtual std::unique_ptr<StoreTable> table(const QString& name) = 0;
  // The deletion of a master record (every field, in field order, as a cursor read
  // it) with its linked records; the caller owns it.
  virtual std::unique_ptr<StoreLinkedDelete> linkedDelete(const QString& masterTable, const QVector<QVariant>& record,
                                                          const QList<LinkedRecords>& linked) = 0;
  // Finishes what an interrupted deletion of masterTable left to do; true when
  // nothing is left.
  virtual bool finishInterruptedDeletes(const QString& masterTable, Status* error) = 0;
  // A bulk writer with no table open; the caller owns it.
  virtual std::unique_ptr<StoreTableWriter> tableWriter() = 0;
  // Whether tables are whole and saying so once (host/tables/tablehealth.h gives
  // the contract of each).
  virtual bool checkTable(const QString& name, Status* why) = 0;
  virtual void checkTablesAhead(const QStringList& names) = 0;
  virtual bool checkAndReportTable(const QString& name, Status* why) = 0;
  // By default a store checks and reports at once; one whose full check is slow may
  // report its verdict later, from the event loop.
  virtual void checkTablesInBackground(const QStringList& names) {
    checkTablesAhead(names);
    for (const QString& name : names) checkAndReportTable(name, nullptr);
  }
  virtual void forgetTableChecks() = 0;
  // A detail look-up with no table open; the caller owns it.
  virtual std::unique_ptr<StoreDetailLookup> detailLookup() = 0;
  // A key probe with no table open; the caller owns it.
  virtual std::unique_ptr<StoreKeyProbe> keyProbe() = 0;
  // A query run with no inputs yet; the caller owns it.
  virtual std::unique_ptr<StoreQueryRun> queryRun() = 0;
  // The catalogue's full-text index; the caller owns it.
  virtual std::unique_ptr<StoreFullText> fullText() { return nullptr; }
  // The SQL this store's statements are written in; lives as long as the store.
  virtual const SqlDialect& dialect() const = 0;
};

}  // namespace host
