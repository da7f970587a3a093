#pragma once
// The start-up check's part for a catalogue folder on a network file system (NFS,
// SMB/CIFS, sshfs...: host/tables/folderkind.h). The folder store is safe there for
// users on one machine only, so the user is warned and told how to move the
// catalogue to a server; the work goes on. Every catalogue table is opened once, so
// that a table still in WAL mode is switched to a rollback journal now
// (host/tables/journalmode.h), and one that cannot be switched is named.

#include <QString>
#include <QStringList>

struct NetworkFolderCheck {
  QString warning;       // the warning box's text; empty for a folder on a local disk
  QStringList failures;  // one error box's text for each table left in WAL mode
};

// folder: the catalogue folder as shown to the user; tables: the table names to open.
NetworkFolderCheck checkNetworkFolder(const QString& folder, const QStringList& tables);

// The warning's text for folder on a file system of type fileSystemType ("nfs4").
QString networkFolderWarning(const QString& folder, const QString& fileSystemType);
