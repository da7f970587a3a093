#include "app/initfrombackup.h"

#include <QDir>
#include <QFileInfo>

#include "app/transferlayout.h"
#include "host/tables/storechoice.h"
#include "host/transfer/backup.h"

int runInitFromBackup(const CommandCall& call) {
  if (call.isSet(QStringLiteral("demo"))) return call.refuse(QStringLiteral("--demo and --from do not go together"));
  // A backup is a catalogue folder's files: it is restored into a folder, never into a
  // folder named like the server.
  if (host::isServerCatalogue(call.arguments.first()))
    return call.refuse(
        QStringLiteral("--from restores a backup into a folder: restore it into a new folder, then copy that onto "
                       "the server with quennet migrate --from FOLDER --to SERVER"));
  const QString path = QFileInfo(call.arguments.first()).absoluteFilePath();
  host::CatalogueBackup restore(catalogueLayout());
  const bool restored = restore.restore(call.value(QStringLiteral("from")), path, catalogueTableNames());
  for (const QString& note : restore.notes()) call.out << note << '\n';
  if (!restored) {
    call.err << "init: " << restore.lastError().message() << "; nothing was restored\n";
    return 1;
  }
  const host::BackupManifest& manifest = restore.manifest();
  call.out << "Catalogue restored in " << QDir::toNativeSeparators(path) << " from the backup of "
           << manifest.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << " (" << manifest.tables.size()
           << " tables; " << manifest.counterTable << " holds " << manifest.counter << ")\n";
  return 0;
}
