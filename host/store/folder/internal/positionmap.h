#pragma once
// The map from record number to record that a cursor keeps for the visible records
// (those its filter lets through), in record order. Only one number per record is
// held, never the record itself: for a table keyed by one integer field the key
// values (sorted, so a record number is found by binary search), otherwise rowids.
//
// The map is built lazily from the key index and remembers the PRAGMA data_version
// it was built at and, for a table with a change log (changelog.h), the log's
// sequence number it reflects. When another connection has written the file the
// cursor catches it up from the log, or rebuilds it when there is no log or the log
// no longer reaches back; the cursor's own writes it applies in place. A sorted map
// holds a KeyList (keylist.h), so maps of one table share their keys instead of each
// holding a copy. Internal to the folder store.

#include <QString>
#include <QVariantList>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/changelog.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/keylist.h"

namespace host {

class PositionMap {
 public:
  enum class Mode {
    IntegerKey,  // entries are key values, record order is their order
    RowidOrder,  // entries are rowids, record order is rowid order
    OtherOrder,  // entries are rowids in key order (a text or composite key)
  };

  void setMode(Mode mode) {
    mode_ = mode;
    invalidate();
  }
  Mode mode() const { return mode_; }
  bool sorted() const { return mode_ != Mode::OtherOrder; }

  bool isValid() const { return valid_; }
  qint64 dataVersion() const { return dataVersion_; }
  // The change log sequence number the entries reflect (0 without a log).
  qint64 logSeq() const { return logSeq_; }
  // Changes whenever the entries change (build, insert, remove, invalidate), so a
  // cached position can tell it is out of date.
  quint64 stamp() const { return stamp_; }
  void invalidate();

  // Reads the entries with query (one integer column, in record order). expected:
  // about how many there will be (0 when not known), so that a large map is read
  // into one allocation instead of growing through copies of itself.
  bool build(const Database& db, const QString& query, const QVariantList& parameters, qint64 dataVersion,
             Status* error, qint64 expected = 0);

  qint64 size() const { return sorted() ? keys_.size() : static_cast<qint64>(ordered_.size()); }
  qint64 entryAt(qint64 position) const {
    return sorted() ? keys_.at(position - 1) : ordered_[static_cast<size_t>(position - 1)];
  }
  // The 1-based position of entry; 0 when absent.
  qint64 positionOf(qint64 entry) const;

  // Takes entries made elsewhere (in record order) as the map at dataVersion.
  void assign(std::vector<qint64> entries, qint64 dataVersion, qint64 logSeq = 0);
  // Takes the keys of a sorted map, sharing them.
  void assign(const KeyList& keys, qint64 dataVersion, qint64 logSeq = 0);
  void setLogSeq(qint64 logSeq) { logSeq_ = logSeq; }
  // Brings a valid sorted map up to the log at logSeq: the changes since its own
  // sequence number, in order (see ChangeLog::apply).
  void catchUp(const std::vector<ChangeLog::Change>& changes, qint64 logSeq, qint64 dataVersion);
  // The keys of a sorted map, for a cursor that keeps them while a filter is in force
  // and for the process's key-map cache.
  const KeyList& keys() const { return keys_; }

  // In-place updates for the cursor's own writes. A map that cannot place an entry
  // itself (OtherOrder) invalidates instead.
  void insertEntry(qint64 entry);
  void removeEntry(qint64 entry);
  void clear();  // the table was emptied: valid and empty

 private:
  Mode mode_ = Mode::RowidOrder;
  bool valid_ = false;
  qint64 dataVersion_ = -1;
  qint64 logSeq_ = 0;
  quint64 stamp_ = 1;
  KeyList keys_;                 // a sorted map's entries
  std::vector<qint64> ordered_;  // an OtherOrder map's entries
};

}  // namespace host
