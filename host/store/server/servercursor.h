#pragma once
// The cursor engine of the server store (storecursor.h gives the contract, which is
// tCursor's). It keeps the current record as its values and its quennet_row, and
// reads and writes through the store's one connection, every value bound:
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

#include <QSet>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/server/locaterun.h"
#include "host/store/server/serverstore.h"
#include "host/store/server/statement.h"
#include "host/store/storecursor.h"

namespace host::server {

class ServerCursor final : public StoreCursor {
 public:
  static constexpr int kScanBatch = 500;  // records a scan fetches at a time
  // A catch-up of at least this many changes leaves its map to the store's shared maps.
  static constexpr size_t kKeepAfterChanges = 64;

  explicit ServerCursor(ServerStore& store);
  ~ServerCursor() override;

  bool open(const QString& tableName) override;
  bool close() override;
  bool isOpen() const override { return open_; }
  const QString& tableName() const override { return name_; }
  const TableStructure& structure() const override { return table_.table.structure; }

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

  QVariant fieldValue(int index) const override;
  int fieldIndex(const QString& name) const override;
  bool setFieldValue(int index, const QVariant& value) override;
  bool recordValues(QVariantList* values) const override;
  bool copyRecord(const StoreCursor& other) override;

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

  bool setGenFilter(const GenFilter& filter) override;
  const GenFilter& genFilter() const override { return genFilter_; }
  bool refusedInScan(const char* operation) const override;

  const Status& lastError() const override { return error_; }

 private:
  enum class Pending { None, Insert, Change };
  enum class Mode { IntegerKey, RowidOrder, OtherOrder };
  enum Needs : unsigned { NeedOpen = 1, NeedEdit = 2, NeedWrite = 4 };

  bool enter(unsigned needs);
  bool fail(StatusCode code, const QString& message) const;
  bool failResult(const QString& what, const Result& result) const;
  void abandon();
  void setUp();
  // Runs sql (written with "?") with values, prepared once per cursor.
  Result run(const QString& sql, const QVariantList& values);
  QString where(const QStringList& extra = {}) const;
  quint32 oid() const { return table_.table.oid; }
  bool scratch() const { return table_.priv; }

  // Current record.
  bool loadRow(qint64 rowid);
  void takeRow(const Result& result, int row);
  bool loadAt(qint64 position);
  bool loadFirst(bool last);
  bool standNear(qint64 position);
  void clearCurrent();
  bool reloadCurrent();
  qint64 entryOf(qint64 rowid, const QVariantList& values) const;
  bool isVisible(qint64 rowid);

  // Position map.
  bool ensureMap();
  bool rebuildMap();
  // Starts from the store's last whole map of the table (sharedkeymaps.h); false when
  // there is none or this cursor's map is filtered.
  bool adoptSharedMap();
  QString mapQuery() const;
  qint64 positionOf(qint64 entry) const;
  void insertEntry(qint64 entry);
  void removeEntry(qint64 entry);
  void invalidateMap();
  qint64 currentPosition();
  // Before a write: whether the map is current; after it, the write is applied to
  // the map by the caller only when it was (mapWritten then marks it current again).
  bool mapIsCurrent();
  void mapWritten(bool wasCurrent);

  // Posting and locks.
  bool post();
  bool postInsert();
  bool postChange();
  bool ensureChangeLock();
  void releaseImplicit();
  bool releaseAllLocks();

  // A locate on a number field answered from the rows of a run (locaterun.h), read
  // ahead when a run begins. False when the rows cannot answer; *found then says
  // nothing. Otherwise *found is the locate's outcome.
  bool locateFromRun(int index, qint64 value, bool next, bool* found);

  bool orderFields(const QStringList& names, QList<int>* fields);
  bool readKeys(const QString& sql, const QVariantList& values, std::vector<qint64>* keys);

  ServerStore& store_;
  Connection& db_;
  mutable Status error_;

  QString name_;
  ResolvedTable table_;
  bool open_ = false;
  bool edit_ = false;
  bool readOnly_ = false;
  quint64 replacedSeen_ = 0;
  QString columns_;       // quoted field names
  QString selectRow_;     // SELECT quennet_row, fields FROM table
  QString orderBy_;       // record order
  QString orderByDesc_;   // backwards
  QStringList keyTerms_;  // the record order's terms, for "after the current record"
  std::map<QString, std::unique_ptr<Statement>> statements_;

  GenFilter genFilter_;
  QString filter_;  // one condition with "?"; empty for none
  QVariantList filterValues_;

  bool hasCurrent_ = false;
  qint64 rowid_ = 0;
  qint64 entry_ = 0;
  QVariantList values_;
  QList<bool> dirty_;
  Pending pending_ = Pending::None;
  qint64 position_ = 0;
  quint64 positionStamp_ = 0;
  qint64 lastPosition_ = 1;
  bool savedHasCurrent_ = false;
  qint64 savedRowid_ = 0;
  qint64 savedPosition_ = 1;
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
  qint64 implicit_ = 0;
  QSet<qint64> explicit_;
};

}  // namespace host::server
