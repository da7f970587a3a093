#pragma once
// A seam where tests make the folder store meet the conditions a real disk presents:
// a folder whose files cannot be written, or a full disk. While a condition is set,
// connections open through a VFS of SQLite's own with each file wrapped, as SQLite's
// test VFS does, so the failures come from where a real disk's would and the code
// that runs is the code that runs on a user's machine:
//
// - A read-only folder (chmod does not stop a process that runs as root): a table
//   file opens for reading only, no file can be made there ("unable to open database
//   file"), and a WAL file finds no -shm ("attempt to write a readonly database",
//   SQLITE_READONLY_DIRECTORY), as in a folder that cannot hold one.
// - A full disk: a write that would make a file there longer fails ("database or disk
//   is full"); writes into the room a file has go through.
//
// Folders are compared by their absolute, cleaned path; a condition holds for the
// files directly in the folder and for connections opened after it was set. Nothing
// is set unless a test sets it. Internal to the host.

#include <QString>

namespace host {

class StoreFaults {
 public:
  static void setReadOnly(const QString& folder, bool on);
  static void setFull(const QString& folder, bool on);
  static void clear();

  // Whether the condition holds for the file at path.
  static bool isReadOnly(const QString& path);
  static bool isFull(const QString& path);

  // The VFS a new connection is to use: null (SQLite's default) while no condition is
  // set.
  static const char* vfsName();
};

}  // namespace host
