#pragma once
// One table file of a folder catalogue looked at as a file, for the backup and
// restore of a folder catalogue (host/transfer/backup.h): a backup copies the files
// whole and checks the copies, so it needs the folder store's files themselves, not
// tables by name. The folder store's own way in; a header without SQLite.
//
// False returns keep the reason in *error where there is one.

#include <QString>
#include <memory>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host {

class FolderTableFile {
 public:
  FolderTableFile();
  ~FolderTableFile();
  FolderTableFile(const FolderTableFile&) = delete;
  FolderTableFile& operator=(const FolderTableFile&) = delete;

  // Opens the file at path; readOnly false opens it read-write when it can (so that
  // a WAL file can be read while others write it), else read-only.
  bool open(const QString& path, bool readOnly, Status* error);
  bool readStructure(TableStructure* structure, Status* error);
  // Copies the file whole to target, from one snapshot (tablefilecopy.h); the copy
  // is a shared table of its own. target is overwritten.
  bool copyTo(const QString& target, Status* error);
  bool countRecords(qint64* count);
  // The value of field in the first record (a counter table's number).
  bool readFirstNumber(const QString& field, qint64* value);
  // SQLite's quick check of the file passes.
  bool passesQuickCheck();

 private:
  class Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace host
