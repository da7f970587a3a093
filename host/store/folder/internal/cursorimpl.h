#pragma once
// The folder store's engine behind tCursor (see tcursor.h for the contract): what
// every store's engine does alike is CursorEngine's (cursorengine.h); this class
// reads and posts records of one SQLite table file, scans it and reads its orders,
// and hands the other jobs to one class each:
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
#include "host/store/cursorengine.h"
#include "host/store/folder/internal/cursorfilter.h"
#include "host/store/folder/internal/cursorlocks.h"
#include "host/store/folder/internal/cursormap.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/positionmap.h"
#include "host/store/folder/internal/recordwrites.h"
#include "host/store/folder/internal/tableconnection.h"
#include "host/store/folder/internal/tableregistry.h"
#include "host/store/folder/internal/transactionpolicy.h"
#include "host/store/tablestructure.h"

class QThread;

namespace host {

class CursorImpl final : public CursorEngine, public TableFileUser, private TransactionUser {
 public:
  // How long a run of locates reads one snapshot: what other processes post shows
  // up even in a long loop that never returns to the event loop.
  static constexpr qint64 kLingeringReadMs = TransactionPolicy::kLingeringReadMs;

  CursorImpl();
  ~CursorImpl() override;

  bool open(const QString& tableName) override;
  bool close() override;
  void abandon() override;  // closes, discarding a pending record that cannot be posted
  const TableStructure& structure() const override { return structure_; }

  bool isEmpty() override;

  bool scan(const std::function<bool()>& body) override;

  bool orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) override;
  bool orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) override;

  bool setGenFilter(const GenFilter& filter) override;

  void setError(const Status& status) const { error_ = status; }

  void dropConnection() override;

 private:
  // Reconnects after the file was replaced, commits what other cursors of this
  // process grouped on a work table, ends a lingering read transaction.
  bool refresh(unsigned needs) override;
  const QString& displayName() const override { return displayName_; }
  bool isScratch() const override { return scratch_; }
  bool integerKeyed() const override { return positions_.mode() == PositionMap::Mode::IntegerKey; }
  bool filtered() const override { return !filter_.isEmpty(); }
  QString filterCondition() const override { return filter_.condition(); }
  RecordLockSet& locks() override { return locks_; }
  int scanDepth() const override { return transactions_.scanDepth(); }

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
  bool loadRow(qint64 rowid) override;
  void takeRow(const Statement& statement, qint64 rowid);  // values from columns 1..n
  // The current record is the row statement stands on; its fields are decoded when
  // read. resetAfter: the statement is reset once the row is done with.
  void takeRowLazily(Statement& statement, qint64 rowid, bool resetAfter);
  // Reads the fields not yet decoded and lets go of the statement. Every operation
  // that may move or reset it does this first (enter, endRead, disconnect).
  void materialize() const override;
  void dropRow() const override;  // lets go of the statement without reading
  QVariant currentValue(int index) const override;
  bool loadRecordAt(qint64 position) override;
  bool loadFirst(bool last) override;
  bool findRecord(int index, const QVariant& stored, bool next, bool* found) override;
  bool ensureMap() override;  // cursormap.h
  bool mapIsValid() const override { return positions_.map().isValid(); }
  qint64 mapSize() const override { return positions_.map().size(); }
  quint64 mapStamp() const override { return positions_.map().stamp(); }
  qint64 mapPositionOf(qint64 entry) const override { return positions_.map().positionOf(entry); }
  bool firstStillStands() override { return firstVersion_ >= 0 && firstVersion_ == dataVersion(); }
  QString mapQuery() const;  // the entries of the visible records, in record order
  PositionMap& map() { return positions_.map(); }
  // After a write of this cursor: applied in place while nobody else has written
  // since the map was current; a logged map otherwise waits to catch up.
  void mapAfterWrite(bool current);
  bool isVisible(qint64 rowid);
  // Opens side as the connection an order is read on; false: read it on db_.
  bool orderConnection(Database* side);

  // Posting.
  bool postInsert() override;
  bool postChange() override;
  bool removeCurrent() override;
  bool emptyTable() override;

  // Identity.
  QString path_;
  QString displayName_;
  bool scratch_ = false;  // readOnly_: the file or its folder is write-protected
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
  CursorFilter filter_;

  // Current record: fields of values_ not yet decoded are filled from lazyRow_ on read.
  mutable Statement* lazyRow_ = nullptr;  // the row the current record still stands on
  bool lazyReset_ = false;
  mutable std::vector<bool> decoded_;

  CursorMap positions_;
  qint64 firstVersion_ = -1;  // PRAGMA data_version when loadFirst stood on record 1

  QThread* thread_ = nullptr;  // the thread that opened the cursor, the only one that may use it
};

}  // namespace host
