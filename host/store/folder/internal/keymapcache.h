#pragma once
// The last whole (unfiltered) position map of each logged table file in this
// process, so that a cursor opened afresh on a large table takes it and catches up
// from the change log (changelog.h) instead of walking the key index again. One
// entry per file: the keys, the log they belong to and the log sequence number they
// reflect. Keys are a KeyList (keylist.h): the cache and the cursors that took the
// map share one base of keys, so taking it copies no keys.
//
// The caller reads the log and the table inside one read transaction and only
// offers or takes a map that matches what that snapshot shows. Internal to the folder store.

#include <QString>
#include <map>

#include "host/store/folder/internal/keylist.h"

namespace host {

class KeyMapCache {
 public:
  static KeyMapCache& instance();

  struct Snapshot {
    QString logId;
    qint64 seq = 0;
    KeyList keys;
  };

  // The map kept for path under this log, or nullptr. The caller may bring it up to
  // date in place (keys and seq together).
  Snapshot* find(const QString& path, const QString& logId);
  void store(const QString& path, const QString& logId, qint64 seq, const KeyList& keys);
  // The file is being replaced or emptied elsewhere: the map goes.
  void forget(const QString& path);

 private:
  std::map<QString, Snapshot> snapshots_;
};

}  // namespace host
