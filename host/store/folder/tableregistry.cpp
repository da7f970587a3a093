/*
 * Holds what the users of one table file within this process must share: a count of writes, the
 * connected users and the owners of record locks. All of it is keyed by the path text, so callers
 * must spell a path the same way each time. Replacing a file goes through beforeReplace first,
 * which clears or renews this state.
 */
#include "host/store/folder/internal/tableregistry.h"

#include <vector>

#include "host/store/folder/internal/deferredcopies.h"
#include "host/store/folder/internal/keymapcache.h"

namespace host {

TableRegistry& TableRegistry::instance() {
  static TableRegistry registry;
  return registry;
}

// A path with no noted write reads as 0. TransactionPolicy keeps the number when a read begins and
// ends a lingering read once it differs.
quint64 TableRegistry::writeGeneration(const QString& path) const {
  const auto found = writeGenerations_.find(path);
  return found == writeGenerations_.end() ? 0 : found->second;
}

void TableRegistry::noteWrite(const QString& path) { ++writeGenerations_[path]; }

void TableRegistry::attach(const QString& path, TableFileUser* user) { users_[path].insert(user); }

void TableRegistry::detach(const QString& path, TableFileUser* user) {
  const auto found = users_.find(path);
  if (found == users_.end()) return;
  found->second.erase(user);
  if (found->second.empty()) users_.erase(found);
}

// The write is noted although no record changed, so that a generation remembered for the old file,
// say 4, no longer matches the new 5.
void TableRegistry::beforeReplace(const QString& path) {
  DeferredCopies::instance().drop(path);
  noteWrite(path);
  clearLockOwners(path);
  KeyMapCache::instance().forget(path);
  const auto found = users_.find(path);
  if (found == users_.end()) return;
  // Copy first: a user may detach while it drops its connection.
  const std::vector<TableFileUser*> users(found->second.begin(), found->second.end());
  for (TableFileUser* user : users) user->dropConnection();
}

const void* TableRegistry::lockOwner(const QString& path, qint64 record) const {
  const auto found = lockOwners_.find({path, record});
  return found == lockOwners_.end() ? nullptr : found->second;
}

void TableRegistry::setLockOwner(const QString& path, qint64 record, const void* owner) {
  lockOwners_[{path, record}] = owner;
}

void TableRegistry::clearLockOwner(const QString& path, qint64 record) { lockOwners_.erase({path, record}); }

void TableRegistry::clearLockOwners(const QString& path) {
  // erase returns the entry after the erased one, which keeps the iterator valid.
  for (auto it = lockOwners_.begin(); it != lockOwners_.end();) {
    it = it->first.first == path ? lockOwners_.erase(it) : std::next(it);
  }
}

}  // namespace host
