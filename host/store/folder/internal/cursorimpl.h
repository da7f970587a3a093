#pragma once
// The engine behind tCursor (see tcursor.h for the contract): the current record,
// edit mode, moves, locates, scans and posting. It holds the current record as its
// values and its rowid, and hands the other jobs to one class each:
//   TableConnection    the cursor's own connection and its prepared statements
//   TransactionPolicy  when read and write transactions begin and end, grouped
//                      writes to work tables
//   CursorMap          record numbers: the position map and how it is kept current
//   CursorLocks        the record locks the cursor holds
//   RecordWrites       the statements that post: insert, update, delete
// Internal to the folder store.

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/cursorfilter.h"
#include "host/store/folder/internal/cursorlocks.h"
#include "host/store/folder/internal/cursormap.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/positionmap.h"
#include "host/store/folder/internal/recordwrites.h"
#include "host/store/folder/internal/tableconnection.h"
#include "host/store/folder/internal/tableregistry.h"
#include "host/store/folder/internal/transactionpolicy.h"
#include "host/store/storecursor.h"
#include "host/store/tablestructure.h"

class QThread;

namespace host {

class CursorImpl final : public StoreCursor, public TableFileUser, private TransactionUser {
 public:
  // How long a run of locates reads one snapshot: what other processes post shows
  // up even in a long loop that never returns to the event loop.
  static constexpr qint64 kLingeringReadMs = TransactionPolicy::kLingeringReadMs;

  CursorImpl();
  ~CursorImpl() override;

  bool open(const QString& tableName) override;
  bool close() override;
  void abandon();  // closes, discarding a pending record that cannot be posted
  bool isOpen() const override { return open_; }
  const QString& tableName() const override { return name_; }
  const TableStructure& structure() const override { return structure_; }

  bool edit() override;
  bool endEdit() override;
  bool isEdit() const override { return edit_; }
  bool checkWritable() override { return enter(NeedOpen | NeedWrite); }

  bool empty() override;
  bool isEmpty() override;
  qint64 nRecords() override;

  bool insertRecord() override;
  bool updateRecord() override;
  bool cancelRecord() override;
  bool hasPendingRecord() const override { return pending_ != Pending::None; }
  bool deleteRecord() override;

  QVariant fieldValue(int index) const override;  // index from 0
  int fieldIndex(const QString& name) const override;
  bool setFieldValue(int index, const QVariant& value) override;

  bool home() override;
  bool end() override;
  bool nextRecord() override;
  bool priorRecord() override;
  bool atLast() override;
  qint64 recNo() override;
  bool moveToRecord(qint64 recordNumber) override;

  bool locate(int index, const QVariant& value, bool next) override;
  bool scan(const std::function<bool()>& body) override;

  bool orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) override;
  bool orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) override;

  bool lockRecord() override;
  bool unlockRecord() override;
  bool recordValues(QVariantList* values) const override;
  bool copyRecord(const StoreCursor& other) override;

  bool setGenFilter(const GenFilter& filter) override;
  const GenFilter& genFilter() const override { return genFilter_; }

  // True, with WrongMode kept, while a scan of this cursor runs: the operations that
  // a scan body may not use (see tCursor::scan) ask this first.
  bool refusedInScan(const char* operation) const override;

  const Status& lastError() const override { return error_; }
  void setError(const Status& status) const { error_ = status; }

  void dropConnection() override;

 private:
  enum class Pending { None, Insert, Change };
  // NeedWrite: the operation changes the table, which a read-only file refuses.
  enum Needs : unsigned { NeedOpen = 1, NeedEdit = 2, KeepRead = 4, NeedWrite = 8 };

  // Starts an operation: clears the last error, checks what it needs, reconnects
  // after the file was replaced, ends a lingering read transaction.
  bool enter(unsigned needs);
  bool fail(StatusCode code, const QString& message) const;
  // The failure of a lost group commit that is kept for this file (scratchwrites.h)
  // becomes this operation's error: false then.
  bool takeKeptFailure();
  bool failSql(const QString& what) const;

  bool connect();
  void disconnect();
  Statement* prepared(const QString& sql);
  // The statement of locate for field index, reset, unbound parameters in this
  // order: the filter's, the value (unless blank), then for next the current key.
  Statement* locateStatement(int index, bool next, bool blank);
  // PRAGMA data_version (see TransactionPolicy::dataVersion); -1 with the error kept.
  qint64 dataVersion();
  Database& database() { return connection_.database(); }
  const Database& database() const { return connection_.database(); }

  // Transactions (transactionpolicy.h); after a write, the whole keys kept while a
  // filter is in force no longer hold.
  void afterWrite();
  void beforeTransactionEnds(bool keep) override;
  void groupLost(const Status& failure) override;

  // Current record.
  bool loadRow(qint64 rowid);                              // false with NotFound when it is gone
  void takeRow(const Statement& statement, qint64 rowid);  // values from columns 1..n
  // The current record is the row statement stands on; its fields are decoded when
  // read. resetAfter: the statement is reset once the row is done with.
  void takeRowLazily(Statement& statement, qint64 rowid, bool resetAfter);
  // Reads the fields not yet decoded and lets go of the statement. Every operation
  // that may move or reset it does this first (enter, endRead, disconnect).
  void materialize() const;
  void dropLazyRow() const;         // lets go of the statement without reading
  bool loadAt(qint64 position);     // needs a valid map
  bool loadFirst(bool last);        // by SQL, no map needed; false when none
  bool standNear(qint64 position);  // the record at position, clamped to the view
  void clearCurrent();
  bool reloadCurrent();  // fresh values of the current record
  qint64 entryOf(qint64 rowid, const QVariantList& values) const;
  bool ensureMap();          // cursormap.h
  QString mapQuery() const;  // the entries of the visible records, in record order
  PositionMap& map() { return positions_.map(); }
  // After a write of this cursor: applied in place while nobody else has written
  // since the map was current; a logged map otherwise waits to catch up.
  void mapAfterWrite(bool current);
  qint64 currentPosition();
  bool isVisible(qint64 rowid);
  // For the ordered key lists: the field indexes of names, checked; false with the reason.
  bool orderFields(const QStringList& names, QList<int>* fields);
  // Opens side as the connection an order is read on; false: read it on db_.
  bool orderConnection(Database* side);
  QString where(const QStringList& extra = {}) const;  // " WHERE filter AND extra..." or ""

  // Posting.
  bool post();
  bool postInsert();
  bool postChange();
  bool ensureChangeLock();
  bool releaseAllLocks();

  // Identity.
  QString name_;
  QString path_;
  QString displayName_;
  bool scratch_ = false;
  bool readOnly_ = false;  // the file or its folder is write-protected
  bool open_ = false;
  bool edit_ = false;
  TableStructure structure_;
  QString columns_;        // quoted field names, comma separated
  QString selectRow_;      // SELECT rowid, fields FROM records
  QString loadRowSql_;     // selectRow_ for one rowid
  QString rowidOfKeySql_;  // the rowid of a value of the first field
  QString orderBy_;        // record order
  QString orderByDesc_;    // record order backwards

  TableConnection connection_;  // locate statements in slots: field * 4 + next * 2 + blank
  TransactionPolicy transactions_;
  CursorLocks locks_;
  RecordWrites writes_;
  mutable Status error_;

  // Filter.
  GenFilter genFilter_;
  CursorFilter filter_;

  // Current record.
  bool hasCurrent_ = false;
  qint64 rowid_ = 0;
  qint64 entry_ = 0;
  mutable QVariantList values_;  // fields not yet decoded are filled from lazyRow_ on read
  QList<bool> dirty_;
  mutable Statement* lazyRow_ = nullptr;  // the row the current record still stands on
  bool lazyReset_ = false;
  mutable std::vector<bool> decoded_;
  Pending pending_ = Pending::None;
  qint64 position_ = 0;  // cached position, valid while positionStamp_ == map_.stamp()
  quint64 positionStamp_ = 0;
  qint64 lastPosition_ = 1;  // where to stand when the current record vanishes
  // Where the cursor stood before a pending insert, for cancelRecord.
  bool savedHasCurrent_ = false;
  qint64 savedRowid_ = 0;
  qint64 savedPosition_ = 1;

  CursorMap positions_;
  qint64 firstVersion_ = -1;  // PRAGMA data_version when loadFirst stood on record 1

  QThread* thread_ = nullptr;  // the thread that opened the cursor, the only one that may use it
};

}  // namespace host
