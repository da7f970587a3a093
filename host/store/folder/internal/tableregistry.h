#pragma once
// What the connections of this process know about each table file, shared by every
// cursor and whole-table operation in the process (one user-interface thread).
//
// - A write generation per file, bumped by every write made here, so that a cursor
//   that keeps a read transaction open across a run of locates starts a fresh one
//   once another cursor of this process has written the file.
// - The cursors open on each file, so that code which replaces a file whole (table
//   copy, a query answer) can first make them drop their connections: a connection
//   left open on the old file would, when it closes, delete the new file's -wal.
// - Which cursor of this process holds each record lock (the lock table in the file
//   names the process; this tells its cursors apart).
//
// Files are identified by their absolute path. Internal to the folder store.

#include <QString>
#include <map>
#include <set>
#include <utility>

namespace host {

// A cursor that can give up its connection when its file is about to be replaced.
class TableFileUser {
 public:
  virtual ~TableFileUser() = default;
  // Closes the connection; the user reconnects on its next operation.
  virtual void dropConnection() = 0;
};

class TableRegistry {
 public:
  static TableRegistry& instance();

  quint64 writeGeneration(const QString& path) const;
  void noteWrite(const QString& path);

  void attach(const QString& path, TableFileUser* user);
  void detach(const QString& path, TableFileUser* user);
  // Call before a new file is renamed over path: every attached user drops its
  // connection, the process's cached key map of the file goes, and so does a copy
  // deferred onto it (deferredcopies.h). Bumps the write generation.
  void beforeReplace(const QString& path);

  // The cursor of this process holding the lock on (path, record), or nullptr.
  const void* lockOwner(const QString& path, qint64 record) const;
  void setLockOwner(const QString& path, qint64 record, const void* owner);
  void clearLockOwner(const QString& path, qint64 record);
  void clearLockOwners(const QString& path);  // the table was emptied or replaced

 private:
  std::map<QString, quint64> writeGenerations_;
  std::map<QString, std::set<TableFileUser*>> users_;
  std::map<std::pair<QString, qint64>, const void*> lockOwners_;
};

}  // namespace host
