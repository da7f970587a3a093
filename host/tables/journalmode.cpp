/*
 * Picks the journal by where the file lies. Locally it asks for WAL and ignores the outcome; in a
 * network folder it first reads the mode stored in the file and switches only a WAL file. The
 * reading and the switching go through one helper, whose empty string means failure, so callers
 * judge by the mode reported.
 */
#include "host/tables/journalmode.h"

#include <QDir>
#include <QFileInfo>

#include "host/tables/folderkind.h"

namespace host {

namespace {

// Runs a journal_mode pragma and returns the mode it reports, "" on failure.
QString runPragma(Database& db, const QString& sql, Status* failure) {
  Statement pragma(db, sql);
  if (!pragma.isValid()) {
    *failure = db.lastStatus();
    return {};
  }
  if (!pragma.step()) {
    *failure = db.lastStatus();
    return {};
  }
  return pragma.text(0).toLower();
}

}  // namespace

QString journalModeOf(Database& db, const QString& schema) {
  // The reason for a failure is dropped here; the caller sees only an empty string.
  Status ignored;
  return runPragma(db, QStringLiteral("PRAGMA %1.journal_mode").arg(quoteIdentifier(schema)), &ignored);
}

bool applyJournalMode(Database& db, Status* error) {
  if (!isNetworkFolder(db.path())) {
    Status ignored;
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL;"), &ignored);
    return true;
  }
  Status failure;
  // A file that cannot be read at all is reported by the reads that follow, as on a
  // local disk.
  if (runPragma(db, QStringLiteral("PRAGMA journal_mode"), &failure) != QLatin1String("wal")) return true;
  // SQLite answers with the mode now in force, so "delete" passes, while "wal" (the switch did not
  // take) or an empty string (an error) leads to the refusal below.
  const QString mode = runPragma(db, QStringLiteral("PRAGMA journal_mode=DELETE"), &failure);
  if (!mode.isEmpty() && mode != QLatin1String("wal")) return true;
  const QFileInfo file(db.path());
  const QString reason = db.isReadOnly() ? QStringLiteral("it cannot be written from here")
                         : failure.message().isEmpty()
                             ? QStringLiteral("another user or program has it open")
                             : QStringLiteral("another user or program has it open (%1)").arg(failure.message());
  if (error)
    *error = {StatusCode::Locked,
              QStringLiteral("Table %1 in the network folder %2 is in WAL mode, which is not safe on a network "
                             "share,\nand cannot be switched to a rollback journal now: %3.\nClose Quennet "
                             "wherever else the catalogue is open, then open it again.")
                  .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()), reason)};
  return false;
}

}  // namespace host
