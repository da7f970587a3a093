#pragma once
// What kind of file system holds a folder, and whether it is a network one. SQLite's
// WAL mode needs memory shared by every process that opens a table, which a network
// file system (NFS, SMB/CIFS, sshfs and the like) does not give across machines: a
// table in such a folder is written with a rollback journal instead (journalmode.h),
// and the start-up check warns that the folder store is safe there for one machine
// only.
//
// The kind comes from the file-system type that QStorageInfo reports for the folder
// ("nfs4", "cifs", "fuse.sshfs"...). A type the table does not know is taken as local.
// Answers are kept per folder for the life of the process (a connection asks on every
// open). Safe to call from any thread.

#include <QByteArray>
#include <QString>

namespace host {

enum class FolderKind { Local, Nfs, Smb, Sshfs, OtherNetwork };

// The kind that a file-system type name stands for; Local for a name not known here.
FolderKind folderKindOfType(const QByteArray& fileSystemType);

// The kind of file system that holds folder (an existing folder or a file in one).
FolderKind folderKind(const QString& folder);

inline bool isNetworkKind(FolderKind kind) { return kind != FolderKind::Local; }
inline bool isNetworkFolder(const QString& folder) { return isNetworkKind(folderKind(folder)); }

// The file-system type of the folder as QStorageInfo reports it ("ext4", "nfs4").
QByteArray fileSystemTypeOf(const QString& folder);

}  // namespace host
