#include "app/initfrombackup.h"

#include <QDir>
#include <QFileInfo>

#include "app/transferlayout.h"
#include "host/transfer/backup.h"

int runInitFromBackup(const QString& directory, const QString& backup, QTextStream& out, QTextStream& err) {
  host::CatalogueBackup restore(catalogueLayout());
  const QString path = QFileInfo(directory).absoluteFilePath();
  if (!restore.restore(backup, path, catalogueTableNames())) {
    err << "init: " << restore.lastError().message() << "; nothing was restored\n";
    return 1;
  }
  const host::BackupManifest& manifest = restore.manifest();
  out << "Catalogue restored in " << QDir::toNativeSeparators(path) << " from the backup of "
      << manifest.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << " (" << manifest.tables.size() << " tables; "
      << manifest.counterTable << " holds " << manifest.counter << ")\n";
  return 0;
}
