#pragma once
// Backup and restore of a catalogue folder.
//
// A backup copies every table file of the folder (the files named *.DB) with SQLite's
// backup interface, each as it stands at one moment with what still lies in its -wal
// file, while other users go on working; a plain copy of the files would miss what
// is only in the -wal files. The report templates (*.RDL) are copied as files. The
// tables are copied in an order that keeps a New Item from landing half in the
// backup: first the detail and list tables, then the main table, last the counter
// (cataloguelayout.h). A number is taken from the counter before its record is
// written, so every record in the copy of the main table has a number below the
// copied counter, and every detail entry belongs to a record taken before it. The
// backup goes into a new folder, or into a .zip file when the destination's name
// ends in ".zip", with its manifest (backupmanifest.h); nothing appears under the
// destination's name until the backup is whole. What a backup or restore killed
// part-way left beside the same destination is cleared first (staging.h); notes()
// says what was removed or left alone.
//
// A restore makes a new catalogue folder from a backup (its folder or its .zip). It
// checks each table against the manifest (readable, sound, the same number of
// records, the same counter) and that the tables a catalogue needs are there, and
// only then puts the folder in place: a failed restore leaves nothing behind.
//
// A catalogue on a server (host/tables/storechoice.h) is refused, saying to use
// pg_dump: its tables are no files to copy, and a copy of their rows alone would
// lose what the server keeps beside them (owners, the team's grants, the users'
// private schemas).
//
// False returns keep the reason in lastError().

#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/transfer/backupmanifest.h"
#include "host/transfer/cataloguelayout.h"

namespace host {

class CatalogueBackup {
 public:
  explicit CatalogueBackup(CatalogueLayout layout) : layout_(std::move(layout)) {}

  bool make(const QString& catalogueFolder, const QString& destination);
  // requiredTables: file names ("TAVOMAIN.DB") that the backup must hold.
  bool restore(const QString& backup, const QString& folder, const QStringList& requiredTables);

  const BackupManifest& manifest() const { return manifest_; }
  // What the last make() or restore() did with the staging of earlier runs, a line each.
  const QStringList& notes() const { return notes_; }
  Status lastError() const { return error_; }

  static bool isZipName(const QString& path) { return path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive); }

 private:
  bool fail(StatusCode code, const QString& message) {
    error_ = {code, message};
    return false;
  }
  bool copyTables(const QString& from, const QStringList& tables, const QString& to);
  bool checkAgainstManifest(const QString& folder, const QStringList& requiredTables);

  CatalogueLayout layout_;
  BackupManifest manifest_;
  QStringList notes_;
  Status error_;
};

}  // namespace host
