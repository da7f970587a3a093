#pragma once
// A seam where tests make the folder store meet the conditions a real disk presents:
// a folder whose files cannot be written, or a full disk. The conditions are put into
// effect through SQLite itself, so the code that runs is the code that runs on a
// user's machine:
//
// - A read-only folder: every table file in it opens as SQLite opens a write-protected
//   file (read-only), and no file can be made there (SQLite's "unable to open
//   database file"). Tests need this because chmod does not stop a process that runs
//   as root.
// - A full disk: no table file in the folder may grow; a write that needs a new page
//   fails with SQLite's "database or disk is full" (PRAGMA max_page_count).
//
// Folders are compared by their absolute, cleaned path; a condition holds for the
// files directly in the folder. Nothing is set unless a test sets it. Internal to
// the host.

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
};

}  // namespace host
