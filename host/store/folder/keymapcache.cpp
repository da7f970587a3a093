/*
 * Keeps the last key list stored for each path in one process-wide map, with the log id and seq
 * given for it.
 */
#include "host/store/folder/internal/keymapcache.h"

namespace host {

KeyMapCache& KeyMapCache::instance() {
  static KeyMapCache cache;
  return cache;
}

// On another log id the old snapshot stays until store() or forget().
KeyMapCache::Snapshot* KeyMapCache::find(const QString& path, const QString& logId) {
  const auto found = snapshots_.find(path);
  if (found == snapshots_.end() || found->second.logId != logId) return nullptr;
  return &found->second;
}

void KeyMapCache::store(const QString& path, const QString& logId, qint64 seq, const KeyList& keys) {
  Snapshot& snapshot = snapshots_[path];
  snapshot.logId = logId;
  snapshot.seq = seq;
  snapshot.keys = keys;
}

void KeyMapCache::forget(const QString& path) { snapshots_.erase(path); }

}  // namespace host
