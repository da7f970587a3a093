#pragma once
// The cursor engine of the server store (storecursor.h gives the contract, which is
// tCursor's; what every store's engine does alike is CursorEngine's). Its rowid is
// the record's quennet_row; it reads and writes through the store's one connection,
// every value bound:
//
//   - record order is the folder store's: the unique key's fields (text in byte
//     order, as SQLite compares it), then quennet_row; quennet_row alone otherwise;
//   - record numbers come from a position map (positionmap below): key values for a
//     table keyed by one number, quennet_rows otherwise. Built from one snapshot
//     together with the change log's newest number, it follows other users' changes
//     by the log (O(changes)) when the store's change count for the table moves on
//     (a notice, or a write of another cursor here); a filtered map, or one in text
//     key order, is read again instead. The cursor's own writes change it in place;
//   - a post is one statement that commits when it returns; refusals (blank or
//     duplicate key, a value that does not fit) say what the folder store says;
//   - a scan reads its records through a server-side cursor in the store's snapshot
//     (serverstore.h), kScanBatch at a time; a record that another cursor of this
//     process wrote meanwhile is read again, and one it deleted is skipped;
//   - edit-mode locks and lockRecord are the store's advisory record locks, keyed by
//     the table's oid and quennet_row; work tables (":PRIV:") are the user's alone
//     and take no locks.

#include <QString>
#include <QVariantList>
#include <map>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/cursorengine.h"
#include "host/store/recordlockset.h"
#include "host/store/server/locaterun.h"
#include "host/store/server/serverstore.h"
#include "host/store/server/statement.h"

namespace host::server {

// The record locks of one cursor as the store's advisory locks on one table; a work
// table's records are the user's alone and take none.
class ServerCursorLocks final : public RecordLockSet {
 public:
  ServerCursorLocks(ServerStore& store, const void* owner) : store_(store), owner_(owner) {}
  void setTable(quint32 oid, bool scratch) {
    oid_ = oid;
    scratch_ = scratch;
  }

 private:
  bool acquire(qint64 record, Status* error) override;
  bool release(qint64 record, Status* error) override;
  bool releaseEvery(const std::set<qint64>& records, Status* error) override;
  bool heldInThisProcess(qint64 record) const override;

  ServerStore& store_;
  const void* owner_;
  quint32 oid_ = 0;
  bool scratch_ = false;
};

class ServerCursor final : public CursorEngine {
 public:
  static constexpr int kScanBatch = 500;  // records a scan fetches at a time
  // A catch-up of at least this many changes leaves its map to the store's shared maps.
  static constexpr size_t kKeepAfterChanges = 64;

  explicit ServerCursor(ServerStore& store);
  ~ServerCursor() override;

  bool open(const QString& tableName) override;
  bool close() override;
  const TableStructure& structure() const override { return table_.table.structure; }

  bool isEmpty() override;

  bool scan(const std::function<bool()>& body) override;

  bool orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) override;
  bool orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) override;

  bool setGenFilter(const GenFilter& filter) override;

 private:
  enum class Mode { IntegerKey, RowidOrder, OtherOrder };

  // After this process dropped or replaced the table: reads the new one.
  bool refresh(unsigned needs) override;
  void abandon() override;
  const QString& displayName() const override { return table_.displayName; }
  bool isScratch() const override { return table_.priv; }
  bool integerKeyed() const override { return mode_ == Mode::IntegerKey; }
  bool filtered() const override { return !filter_.isEmpty(); }
  QString filterCondition() const override { return filter_; }
  RecordLockSet& locks() override { return locks_; }
  int scanDepth() const override { return scanDepth_; }

  // failResult for an insert, update or delete: a refusal for the role's rights on a
  // shared table says the user may only read (readOnlyRoleRefusal).
  bool failWrite(const QString& what, const Result& result) const;
  bool failResult(const QString& what, const Result& result) const;
  void setUp();
  // Runs sql (written with "?") with values, prepared once per cursor.
  Result run(const QString& sql, const QVariantList& values);
  quint32 oid() const { return table_.table.oid; }
  bool scratch() const { return table_.priv; }

  // Current record.
  bool loadRow(qint64 rowid) override;
  void takeRow(const Result& result, int row);
  bool loadRecordAt(qint64 position) override;
  bool loadFirst(bool last) override;
  bool findRecord(int index, const QVariant& stored, bool next, bool* found) override;
  bool isVisible(qint64 rowid);

  // Position map.
  bool ensureMap() override;
  bool mapIsValid() const override { return mapValid_; }
  qint64 mapSize() const override { return qint64(entries_.size()); }
  quint64 mapStamp() const override { return stamp_; }
  qint64 mapPositionOf(qint64 entry) const override;
  bool firstStillStands() override { return firstCount_ == store_.changeCount(oid()); }
  bool rebuildMap();
  // Starts from the store's last whole map of the table (sharedkeymaps.h); false when
  // there is none or this cursor's map is filtered.
  bool adoptSharedMap();
  QString mapQuery() const;
  void insertEntry(qint64 entry);
  void removeEntry(qint64 entry);
  void invalidateMap();
  // Before a write: whether the map is current; after it, the write is applied to
  // the map by the caller only when it was (mapWritten then marks it current again).
  bool mapIsCurrent();
  void mapWritten(bool wasCurrent);

  // Posting.
  // Before a write of the current record under a lock this cursor took: true when
  // the store still holds it for the cursor, or takes it again now (a reconnect may
  // have lost it to another user, serverstore.h); else false with the refusal.
  bool keepsLock();
  bool postInsert() override;
  bool postChange() override;
  bool removeCurrent() override;
  bool emptyTable() override;

  // A locate on a number field answered from the rows of a run (locaterun.h), read
  // ahead when a run begins. False when the rows cannot answer; *found then says
  // nothing. Otherwise *found is the locate's outcome.
  bool locateFromRun(int index, qint64 value, bool next, bool* found);

  bool readKeys(const QString& sql, const QVariantList& values, std::vector<qint64>* keys);

  ServerStore& store_;
  Connection& db_;
  ServerCursorLocks locks_;

  ResolvedTable table_;
  quint64 replacedSeen_ = 0;
  QString columns_;       // quoted field names
  QString selectRow_;     // SELECT quennet_row, fields FROM table
  QString orderBy_;       // record order
  QString orderByDesc_;   // backwards
  QStringList keyTerms_;  // the record order's terms, for "after the current record"
  std::map<QString, std::unique_ptr<Statement>> statements_;

  QString filter_;  // one condition with "?"; empty for none
  QVariantList filterValues_;

  quint64 firstCount_ = ~0ULL;  // change count when loadFirst stood on record 1

  Mode mode_ = Mode::RowidOrder;
  bool logged_ = false;  // the map may follow the change log
  bool mapValid_ = false;
  quint64 mapCount_ = 0;
  qint64 logSeq_ = 0;
  quint64 stamp_ = 1;
  std::vector<qint64> entries_;

  LocateRun locateRun_;
  int runRow_ = -1;  // the row of locateRun_ the current record came from
  qint64 runRowid_ = 0;

  int scanDepth_ = 0;
  qint64 ownWrites_ = 0;
};

}  // namespace host::server
