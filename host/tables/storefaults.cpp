/*
 * Makes chosen folders behave as read-only or full by putting a thin layer between SQLite and its
 * default VFS. The setters keep the folders in two sets; vfsName() hands out the layer's name
 * while either set holds a folder, and registers it on first need. openFile() looks up the file's
 * folder and notes the outcome in the wrapped file, and writeFile() and shmMap() act on it. A
 * condition has to be set before a connection asks for its VFS, since a file keeps the flags of
 * its opening.
 */
#include "host/tables/storefaults.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstring>
#include <string>

namespace host {

namespace {

struct Faults {
  QSet<QString> readOnly;
  QSet<QString> full;
};

Faults& faults() {
  static Faults kept;
  return kept;
}

// This and folderOf() must spell a folder alike, or a lookup misses: from /work, "data/../tables/"
// becomes /work/tables, which is also what folderOf() gives for /work/tables/A.DB. Symbolic links
// are not resolved, and a file in a subfolder does not match.
QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

QString folderOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).absolutePath()); }

void setIn(QSet<QString>* set, const QString& folder, bool on) {
  if (on)
    set->insert(cleanFolder(folder));
  else
    set->remove(cleanFolder(folder));
}

// The VFS: SQLite's own, with each file it opens wrapped. The wrapper knows whether
// the file lies in a full or a read-only folder and answers as the disk would there.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs faultVfs;

struct FaultFile {
  // Must stay the first member: SQLite knows only a sqlite3_file pointer, and faultFile() casts it
  // back to the whole struct.
  sqlite3_file base;
  bool full;
  bool readOnly;
  std::string* path;  // of a main database file, for its -shm; else null
  // The wrapped file lies directly behind this struct in the block SQLite allocates; szOsFile, set
  // in vfsName(), makes the room.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultFile* faultFile(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file); }
sqlite3_file* realFile(sqlite3_file* file) { return faultFile(file)->real(); }

int closeFile(sqlite3_file* file) {
  FaultFile* fault = faultFile(file);
  const int result = fault->real()->pMethods ? fault->real()->pMethods->xClose(fault->real()) : SQLITE_OK;
  // The string was allocated in openFile() and belongs to this struct, whose memory SQLite frees
  // without running a destructor.
  delete fault->path;
  fault->path = nullptr;
  return result;
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return realFile(file)->pMethods->xRead(realFile(file), buffer, amount, offset);
}

// A full disk takes writes into the room a file has, not beyond it.
int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = realFile(file);
  if (faultFile(file)->full) {
    sqlite3_int64 size = 0;
    // With a size of 4096, 4096 bytes at offset 0 end at 4096 and pass; at offset 4096 they end at
    // 8192 and get SQLITE_FULL. A size that cannot be read counts as full too.
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || offset + amount > size) return SQLITE_FULL;
  }
  return real->pMethods->xWrite(real, buffer, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size) {
  return realFile(file)->pMethods->xTruncate(realFile(file), size);
}
int syncFile(sqlite3_file* file, int flags) { return realFile(file)->pMethods->xSync(realFile(file), flags); }
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
  return realFile(file)->pMethods->xFileSize(realFile(file), size);
}
int lockFile(sqlite3_file* file, int level) { return realFile(file)->pMethods->xLock(realFile(file), level); }
int unlockFile(sqlite3_file* file, int level) { return realFile(file)->pMethods->xUnlock(realFile(file), level); }
int checkReservedLock(sqlite3_file* file, int* out) {
  return realFile(file)->pMethods->xCheckReservedLock(realFile(file), out);
}
int fileControl(sqlite3_file* file, int op, void* argument) {
  return realFile(file)->pMethods->xFileControl(realFile(file), op, argument);
}
int sectorSize(sqlite3_file* file) { return realFile(file)->pMethods->xSectorSize(realFile(file)); }
int deviceCharacteristics(sqlite3_file* file) {
  return realFile(file)->pMethods->xDeviceCharacteristics(realFile(file));
}

// A read-only folder cannot take a -shm file: SQLite's own VFS then cannot open it.
int shmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
  const FaultFile* fault = faultFile(file);
  // The real VFS opens the -shm file itself inside xShmMap, so openFile() does not see it and the
  // folder's condition has to be applied here.
  if (fault->readOnly && fault->path && !QFile::exists(QString::fromStdString(*fault->path + "-shm")))
    return SQLITE_CANTOPEN;
  return realFile(file)->pMethods->xShmMap(realFile(file), page, pageSize, extend, out);
}
int shmLock(sqlite3_file* file, int offset, int n, int flags) {
  return realFile(file)->pMethods->xShmLock(realFile(file), offset, n, flags);
}
void shmBarrier(sqlite3_file* file) { realFile(file)->pMethods->xShmBarrier(realFile(file)); }
int shmUnmap(sqlite3_file* file, int deleteFlag) {
  return realFile(file)->pMethods->xShmUnmap(realFile(file), deleteFlag);
}
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return realFile(file)->pMethods->xFetch(realFile(file), offset, amount, out);
}
int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return realFile(file)->pMethods->xUnfetch(realFile(file), offset, page);
}

// Version 3 announces the shm and fetch entries to SQLite; they forward without a test, so the
// real file must offer version 3 methods as well.
const sqlite3_io_methods faultMethods = {
    3,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  FaultFile* fault = faultFile(file);
  // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until the
  // real open has succeeded.
  fault->base.pMethods = nullptr;
  fault->path = nullptr;
  const QString path = name ? QString::fromUtf8(name) : QString();
  // A file opened without a name, as SQLite does for temporary files, meets neither condition.
  fault->full = name && StoreFaults::isFull(path);
  fault->readOnly = name && StoreFaults::isReadOnly(path);
  if (fault->readOnly) {
    // Nothing new can be made in the folder; what is there opens for reading only. A
    // journal or WAL that cannot be made is told apart, as SQLite's own VFS does.
    const bool journal = flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL);
    if (!QFile::exists(path))
      return journal && (flags & SQLITE_OPEN_CREATE) ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
    // A read-write request is downgraded rather than refused, so an existing table stays readable;
    // the other flag bits pass unchanged.
    if (flags & SQLITE_OPEN_READWRITE)
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int result = realVfs->xOpen(realVfs, name, fault->real(), flags, outFlags);
  if (result != SQLITE_OK) return result;
  if (flags & SQLITE_OPEN_MAIN_DB) fault->path = new std::string(name);
  fault->base.pMethods = &faultMethods;
  return SQLITE_OK;
}

}  // namespace

void StoreFaults::setReadOnly(const QString& folder, bool on) { setIn(&faults().readOnly, folder, on); }

void StoreFaults::setFull(const QString& folder, bool on) { setIn(&faults().full, folder, on); }

void StoreFaults::clear() { faults() = Faults(); }

bool StoreFaults::isReadOnly(const QString& path) {
  return !faults().readOnly.isEmpty() && faults().readOnly.contains(folderOf(path));
}

bool StoreFaults::isFull(const QString& path) {
  return !faults().full.isEmpty() && faults().full.contains(folderOf(path));
}

const char* StoreFaults::vfsName() {
  if (faults().readOnly.isEmpty() && faults().full.isEmpty()) return nullptr;
  if (!realVfs) {
    realVfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the real VFS's remaining entries and its private data, so deleting files or
    // testing access runs unwrapped.
    faultVfs = *realVfs;
    faultVfs.zName = "quennet-faults";
    faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + realVfs->szOsFile;
    faultVfs.xOpen = openFile;
    // The 0 leaves the process's default VFS as it is, so only connections that ask for this one
    // by name are affected.
    sqlite3_vfs_register(&faultVfs, 0);
  }
  return faultVfs.zName;
}

}  // namespace host
