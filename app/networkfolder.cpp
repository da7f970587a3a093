/*
 * Builds the warning and the list of failures for a catalogue folder on a network file system. For
 * another folder checkNetworkFolder returns an empty result; otherwise it reads each table's
 * structure once and keeps only the errors whose code is Locked.
 */
#include "app/networkfolder.h"

#include "host/tables/folderkind.h"
#include "host/tables/table.h"

QString networkFolderWarning(const QString& folder, const QString& fileSystemType) {
  // %1 stands twice in the text, so the one folder argument fills both the first sentence and the
  // command at the end.
  return QStringLiteral(
             "The catalogue folder %1 is on a network file system (%2).\n"
             "The folder store is safe there only while every user works on one machine: users on several "
             "machines can damage the catalogue. Quennet goes on with a rollback journal in place of WAL.\n"
             "To share the catalogue between machines, move it to a PostgreSQL server:\n"
             "quennet migrate --from %1 --to postgresql://HOST/DB")
      .arg(folder, fileSystemType);
}

NetworkFolderCheck checkNetworkFolder(const QString& folder, const QStringList& tables) {
  NetworkFolderCheck check;
  if (!host::isNetworkFolder(folder)) return check;
  check.warning = networkFolderWarning(folder, QString::fromLatin1(host::fileSystemTypeOf(folder)));
  for (const QString& name : tables) {
    host::Table table(name);
    host::TableStructure structure;
    // A missing or damaged table is the health check's to report.
    if (!table.exists() || table.structure(&structure)) continue;
    if (table.lastError().code() == host::StatusCode::Locked) check.failures << table.lastError().message();
  }
  return check;
}
