/*
 * Tells whether a folder lies on a network file system, and of which kind, from the type Qt
 * reports for its mount. A path is first reduced to its nearest existing folder, whose type is
 * then looked up in a fixed table. folderKind remembers its answers in a cache shared by all
 * threads.
 */
#include "host/tables/folderkind.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStorageInfo>

namespace host {

namespace {

struct TypeKind {
  const char* type;
  FolderKind kind;
};

// The type names Linux's mount table uses for file systems whose files live on
// another machine. FUSE file systems appear as "fuse.NAME" (NAME the program).
const TypeKind kNetworkTypes[] = {
    {"nfs", FolderKind::Nfs},
    {"nfs4", FolderKind::Nfs},
    {"cifs", FolderKind::Smb},
    {"smb3", FolderKind::Smb},
    {"smbfs", FolderKind::Smb},
    {"fuse.smbnetfs", FolderKind::Smb},
    {"sshfs", FolderKind::Sshfs},
    {"fuse.sshfs", FolderKind::Sshfs},
    {"9p", FolderKind::OtherNetwork},
    {"afs", FolderKind::OtherNetwork},
    {"openafs", FolderKind::OtherNetwork},
    {"ceph", FolderKind::OtherNetwork},
    {"fuse.ceph-fuse", FolderKind::OtherNetwork},
    {"glusterfs", FolderKind::OtherNetwork},
    {"fuse.glusterfs", FolderKind::OtherNetwork},
    {"lustre", FolderKind::OtherNetwork},
    {"gpfs", FolderKind::OtherNetwork},
    {"beegfs", FolderKind::OtherNetwork},
    {"orangefs", FolderKind::OtherNetwork},
    {"pvfs2", FolderKind::OtherNetwork},
    {"coda", FolderKind::OtherNetwork},
    {"ncpfs", FolderKind::OtherNetwork},
    {"davfs", FolderKind::OtherNetwork},
    {"fuse.davfs2", FolderKind::OtherNetwork},
    {"fuse.rclone", FolderKind::OtherNetwork},
    {"fuse.s3fs", FolderKind::OtherNetwork},
    {"fuse.gcsfuse", FolderKind::OtherNetwork},
    {"fuse.juicefs", FolderKind::OtherNetwork},
};

// The nearest existing folder: a table's folder may be asked about before it is made.
QString existingFolder(const QString& path) {
  // For /data/new/x where only /data exists, this starts at /data/new and climbs to /data.
  QFileInfo info(path);
  QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).absolutePath();
    // The root is its own parent, so this ends the climb.
    if (parent == folder) break;
    folder = parent;
  }
  return folder;
}

}  // namespace

// Whole names are compared in lower case, so "NFS4" gives Nfs. A type not in the table, or an
// empty one, counts as Local.
FolderKind folderKindOfType(const QByteArray& fileSystemType) {
  const QByteArray type = fileSystemType.toLower();
  for (const TypeKind& entry : kNetworkTypes) {
    if (type == entry.type) return entry.kind;
  }
  return FolderKind::Local;
}

QByteArray fileSystemTypeOf(const QString& folder) { return QStorageInfo(existingFolder(folder)).fileSystemType(); }

FolderKind folderKind(const QString& folder) {
  static QMutex mutex;
  static QHash<QString, FolderKind> known;
  // Keyed by the existing folder, so paths not yet made under one folder share an entry, and a
  // folder created later gets its own. Entries last until the process ends.
  const QString key = existingFolder(folder);
  // Held during the storage query too, so two threads never query the same folder twice.
  QMutexLocker lock(&mutex);
  const auto found = known.constFind(key);
  if (found != known.constEnd()) return *found;
  const FolderKind kind = folderKindOfType(QStorageInfo(key).fileSystemType());
  known.insert(key, kind);
  return kind;
}

}  // namespace host
