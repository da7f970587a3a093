#pragma once
// What every store's cursor engine (storecursor.h) does alike, over the store's own
// reading, writing and locking: the current record and its pending change, edit
// mode, field access, moves over the position map, the checks of a locate, the flow
// of posting and of record locks. The current record is held as its values, its
// row number in the store (rowid) and its entry in the position map: the key value
// for a table keyed by one number, the rowid otherwise.
//
// A store derives its engine from this class and supplies what is its own through
// the hooks below: how a record is read, where the map stands, how a change is
// written and how locks are taken (recordlockset.h). Hooks return false with the
// reason in error_, as the operations do.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "host/status.h"
#include "host/store/recordlockset.h"
#include "host/store/storecursor.h"

namespace host {

class CursorEngine : public StoreCursor {
 public:
  bool isOpen() const final { return open_; }
  const QString& tableName() const final { return name_; }

  bool edit() final;
  bool endEdit() final;
  bool isEdit() const final { return edit_; }
  bool checkWritable() final { return enter(NeedOpen | NeedWrite); }

  qint64 nRecords() final;
  bool insertRecord() final;
  bool updateRecord() final;
  bool cancelRecord() final;
  bool hasPendingRecord() const final { return pending_ != Pending::None; }
  bool deleteRecord() final;
  bool empty() final;

  QVariant fieldValue(int index) const final;
  int fieldIndex(const QString& name) const final;
  bool setFieldValue(int index, const QVariant& value) final;
  bool recordValues(QVariantList* values) const final;
  bool copyRecord(const StoreCursor& other) final;

  bool home() final;
  bool end() final;
  bool nextRecord() final;
  bool priorRecord() final;
  bool atLast() final;
  qint64 recNo() final;
  bool moveToRecord(qint64 recordNumber) final;
  bool locate(int index, const QVariant& value, bool next) final;

  bool lockRecord() final;
  bool unlockRecord() final;

  const GenFilter& genFilter() const final { return genFilter_; }
  bool refusedInScan(const char* operation) const final;
  const Status& lastError() const final { return error_; }

 protected:
  enum class Pending { None, Insert, Change };
  // KeepRead: a store that lets a run of reads share one transaction keeps it open.
  // NeedWrite: the operation changes the table, which a read-only table refuses.
  enum Needs : unsigned { NeedOpen = 1, NeedEdit = 2, KeepRead = 4, NeedWrite = 8 };

  // Starts an operation: clears the last error, checks what it needs, and lets the
  // store catch up (refresh) before it.
  bool enter(unsigned needs);
  bool fail(StatusCode code, const QString& message) const;
  // " WHERE filter AND extra..." or "".
  QString where(const QStringList& extra = {}) const;
  qint64 entryOf(qint64 rowid, const QVariantList& values) const {
    return integerKeyed() ? values.value(0).toLongLong() : rowid;
  }

  // After open or a new filter: stands on the first record; false, with the
  // cursor closed, when the table cannot be read (an empty one is no failure).
  bool openOnFirst();
  bool firstAfterFilter();

  bool loadAt(qint64 position);     // needs a valid map
  bool standNear(qint64 position);  // the record at position, clamped to the view
  void clearCurrent();
  bool reloadCurrent();  // fresh values of the current record
  qint64 currentPosition();
  // For the ordered key lists: the field indexes of names, checked.
  bool orderFields(const QStringList& names, QList<int>* fields);

  bool post();
  // Written: the posted record is current when visible, else the cursor goes back
  // to where it stood before insertRecord.
  bool insertPosted(qint64 rowid, bool visible);
  // Written: the changed record is current again when visible, else its neighbour.
  bool changePosted(bool visible, qint64 oldPosition);
  // Nothing was changed: the pending change ends without a write.
  bool nothingToPost();
  bool ensureChangeLock();
  bool releaseAllLocks();

  // Hooks: the store's own part.
  virtual bool refresh(unsigned needs) = 0;  // within enter, after the open check
  virtual void abandon() = 0;                // closes, discarding a pending record
  virtual const QString& displayName() const = 0;
  virtual bool isScratch() const = 0;  // a work table of the user's (":PRIV:")
  virtual bool integerKeyed() const = 0;
  virtual bool filtered() const = 0;
  virtual QString filterCondition() const = 0;
  virtual RecordLockSet& locks() = 0;
  virtual int scanDepth() const = 0;

  virtual bool loadRow(qint64 rowid) = 0;          // false with NotFound when it is gone
  virtual bool loadFirst(bool last) = 0;           // by SQL, no map needed; false when none
  virtual bool loadRecordAt(qint64 position) = 0;  // the record at position of a valid map
  // The current record read through a statement that still stands on it: the
  // fields not read yet are read now (materialize) or let go of (dropRow).
  virtual void materialize() const {}
  virtual void dropRow() const {}
  virtual QVariant currentValue(int index) const { return values_[index]; }
  // A record of field index with the stored value (the record after the current
  // one when next) becomes current; *found false when there is none.
  virtual bool findRecord(int index, const QVariant& stored, bool next, bool* found) = 0;

  virtual bool ensureMap() = 0;
  virtual bool mapIsValid() const = 0;
  virtual qint64 mapSize() const = 0;
  virtual quint64 mapStamp() const = 0;                  // moves on whenever the entries change
  virtual qint64 mapPositionOf(qint64 entry) const = 0;  // 0 when absent
  // Whether the table is as it was when loadFirst last stood on record 1.
  virtual bool firstStillStands() = 0;

  virtual bool postInsert() = 0;
  virtual bool postChange() = 0;
  virtual bool removeCurrent() = 0;  // deletes the current record, its locks, its entry
  virtual bool emptyTable() = 0;     // deletes every record, forgets every lock

  QString name_;
  bool open_ = false;
  bool edit_ = false;
  bool readOnly_ = false;  // the table may be read but not written
  mutable Status error_;
  GenFilter genFilter_;

  bool hasCurrent_ = false;
  // The current record's values could not be read back after a dropped change (the
  // store could not be reached): the cursor still stands on it and reads it again at
  // its next step.
  bool staleCurrent_ = false;
  qint64 rowid_ = 0;
  qint64 entry_ = 0;
  mutable QVariantList values_;
  QList<bool> dirty_;
  Pending pending_ = Pending::None;
  qint64 position_ = 0;  // cached position, valid while positionStamp_ == mapStamp()
  quint64 positionStamp_ = 0;
  qint64 lastPosition_ = 1;  // where to stand when the current record vanishes
  // Where the cursor stood before a pending insert, for cancelRecord.
  bool savedHasCurrent_ = false;
  qint64 savedRowid_ = 0;
  qint64 savedPosition_ = 1;
};

}  // namespace host
