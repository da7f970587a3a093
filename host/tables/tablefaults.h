#pragma once
// Faults on demand, for tests: makes reading or writing the files of one table fail
// the way a failing or full disk does, so that every error path of the engine can be
// run on real files. Off unless a test turns it on; nothing else calls it.
//
// It is an SQLite VFS that passes every call on to the default one and fails the
// chosen calls: a write (xWrite, xTruncate, xSync) with SQLITE_FULL, a read (xRead,
// and taking a shared lock, which starts every read transaction) with SQLITE_IOERR.
// The files of a table are its file and the -wal, -shm and -journal beside it.
// Only connections opened after install() (or the first failAfter) go through it,
// so a test installs it before it opens the cursors it means to fault.
// One thread. Internal to the host.

#include <QString>

namespace host {

class TableFaults {
 public:
  enum class Operation { Read, Write };

  // Makes the VFS the default for connections opened from now on. Idempotent.
  static void install();
  // After `after` more calls of operation on the files of table (":PRIV:" allowed)
  // have succeeded, every later one fails, until clear(). One table at a time.
  static void failAfter(const QString& tableName, Operation operation, int after = 0);
  // Ends every fault; the files work again.
  static void clear();
};

}  // namespace host
