#pragma once
// Faults on demand, for tests: makes reading or writing the files of one table fail
// the way a failing or full disk does, or a folder behave as a read-only one, so that
// every error path of the engine can be run on real files. Off unless a test turns it
// on; nothing else calls it.
//
// It is an SQLite VFS that passes every call on to the default one and fails the
// chosen calls: a write (xWrite, xTruncate, xSync) with SQLITE_FULL, a read (xRead,
// and taking a shared lock, which starts every read transaction) with SQLITE_IOERR.
// The files of a table are its file and the -wal, -shm and -journal beside it. In a
// read-only folder (chmod does not stop a process that runs as root) a file opens for
// reading only, none can be made ("unable to open database file", or SQLite's
// SQLITE_READONLY_DIRECTORY for a journal or WAL), and a WAL file finds no -shm, as
// SQLite's own VFS answers in a folder that cannot hold one.
// Only connections opened after install() (or the first failAfter) go through it,
// so a test installs it before it opens the cursors it means to fault.
// One thread. Internal to the folder store.

#include <QString>
#include <functional>

namespace host {

class TableFaults {
 public:
  enum class Operation { Read, Write };

  // Makes the VFS the default for connections opened from now on. Idempotent.
  static void install();
  // After `after` more calls of operation on the files of table (":PRIV:" allowed)
  // have succeeded, every later one fails, until clear(). One table at a time.
  static void failAfter(const QString& tableName, Operation operation, int after = 0);
  // Makes the files directly in folder behave as in a read-only folder, or no more.
  static void setReadOnlyFolder(const QString& folder, bool on);
  // Calls observer with the path of every file opened from now on, once it is open
  // (a test may end the process there, as a crash would); an empty one stops that.
  static void observeOpens(std::function<void(const QString& path)> observer);
  // Ends every fault and the observer; the files work again.
  static void clear();
};

}  // namespace host
