#pragma once
// The last whole (unfiltered) position map of each logged table file in this
// process, so that a cursor opened afresh on a large table copies it and catches up
// from the change log (changelog.h) instead of walking the key index again. One
// entry per file: the entries, the log it belongs to and the log sequence number it
// reflects. Entries are sorted and distinct (key values or rowids).
//
// The caller reads the log and the table inside one read transaction and only
// offers or takes a map that matches what that snapshot shows. Internal to the folder store.

#include <QString>
#include <map>
#include <vector>

namespace host {

class KeyMapCache {
 public:
  static KeyMapCache& instance();

  struct Snapshot {
    QString logId;
    qint64 seq = 0;
    std::vector<qint64> entries;
  };

  // The map kept for path under this log, or nullptr. The caller may bring it up to
  // date in place (entries and seq together).
  Snapshot* find(const QString& path, const QString& logId);
  void store(const QString& path, const QString& logId, qint64 seq, const std::vector<qint64>& entries);
  // The file is being replaced or emptied elsewhere: the map goes.
  void forget(const QString& path);

 private:
  std::map<QString, Snapshot> snapshots_;
};

}  // namespace host
