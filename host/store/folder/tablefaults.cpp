#include "host/store/folder/internal/tablefaults.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <utility>

#include "host/store/folder/internal/tablelocation.h"

namespace host {

namespace {

// What is armed: the file path the faulty files begin with, the kind of call, and
// how many more such calls succeed first.
struct Armed {
  bool on = false;
  QByteArray path;
  QByteArray canonicalPath;  // SQLite names files with symbolic links resolved
  TableFaults::Operation operation = TableFaults::Operation::Write;
  // Counts down to 0 and stays there: with 2, two matching calls succeed, and the third and all
  // later ones fail until the state is set anew.
  int remaining = 0;
};

Armed& armed() {
  static Armed state;
  return state;
}

// The folders that behave as read-only ones, by absolute, cleaned path.
QSet<QString>& readOnlyFolders() {
  static QSet<QString> folders;
  return folders;
}

// Matches files directly in a listed folder, not those in its subfolders. SQLite passes a null
// name for temporary files, which never match.
bool inReadOnlyFolder(const char* name) {
  if (!name || readOnlyFolders().isEmpty()) return false;
  return readOnlyFolders().contains(QDir::cleanPath(QFileInfo(QString::fromUtf8(name)).absolutePath()));
}

std::function<void(const QString&)>& openObserver() {
  static std::function<void(const QString&)> observer;
  return observer;
}

// Also the mark that install() has run, as it is null until then.
sqlite3_vfs* base = nullptr;  // the default VFS that every call goes on to
sqlite3_vfs faultVfs;

struct FaultFile {
  sqlite3_file file;   // first, so SQLite can use a FaultFile as its sqlite3_file
  sqlite3_file* real;  // the base VFS's file, in the same allocation after this one
  const char* name;    // valid until xClose, as SQLite promises for named files
};

// The cast holds because file is the first member of FaultFile.
sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

// True when name is the table file at path or one beside it ("-wal", "-journal").
bool belongsTo(const char* name, const QByteArray& path) {
  // For the path "/d/t.db" the names "/d/t.db" and "/d/t.db-wal" match but "/d/t.db2" does not.
  // Equal first bytes mean that name is at least length long, so name[length] can be read: it is
  // the next character or the final zero.
  const size_t length = static_cast<size_t>(path.size());
  if (path.isEmpty() || std::strncmp(name, path.constData(), length) != 0) return false;
  return name[length] == '\0' || name[length] == '-';
}

// True when this call of operation on file is to fail.
bool fails(sqlite3_file* file, TableFaults::Operation operation) {
  Armed& state = armed();
  const char* name = reinterpret_cast<FaultFile*>(file)->name;
  if (!state.on || state.operation != operation || !name) return false;
  if (!belongsTo(name, state.path) && !belongsTo(name, state.canonicalPath)) return false;
  // Only calls that match in kind and file get this far, so others do not use up the count.
  if (state.remaining > 0) {
    --state.remaining;
    return false;
  }
  return true;
}

int faultClose(sqlite3_file* file) {
  sqlite3_file* inner = real(file);
  // After a failed open the base may have left no methods, and then there is nothing to close.
  return inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
}

int faultRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (fails(file, TableFaults::Operation::Read)) return SQLITE_IOERR_READ;
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int faultWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  // Reported as a full disk, while truncating and syncing give I/O errors. All three count as
  // Write and so draw on the same count.
  if (fails(file, TableFaults::Operation::Write)) return SQLITE_FULL;
  return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int faultTruncate(sqlite3_file* file, sqlite3_int64 size) {
  if (fails(file, TableFaults::Operation::Write)) return SQLITE_IOERR_TRUNCATE;
  return real(file)->pMethods->xTruncate(real(file), size);
}

int faultSync(sqlite3_file* file, int flags) {
  if (fails(file, TableFaults::Operation::Write)) return SQLITE_IOERR_FSYNC;
  return real(file)->pMethods->xSync(real(file), flags);
}

int faultFileSize(sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); }

int faultLock(sqlite3_file* file, int level) {
  // The shared lock is where reading a file begins, so it counts as a Read; the higher levels
  // belong to writing and pass through.
  if (level == SQLITE_LOCK_SHARED && fails(file, TableFaults::Operation::Read)) return SQLITE_IOERR_LOCK;
  return real(file)->pMethods->xLock(real(file), level);
}

int faultUnlock(sqlite3_file* file, int level) { return real(file)->pMethods->xUnlock(real(file), level); }

int faultCheckReservedLock(sqlite3_file* file, int* result) {
  return real(file)->pMethods->xCheckReservedLock(real(file), result);
}

int faultFileControl(sqlite3_file* file, int operation, void* argument) {
  return real(file)->pMethods->xFileControl(real(file), operation, argument);
}

int faultSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }

int faultDeviceCharacteristics(sqlite3_file* file) { return real(file)->pMethods->xDeviceCharacteristics(real(file)); }

int faultShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
  const char* name = reinterpret_cast<FaultFile*>(file)->name;
  // A WAL file needs its "-shm" file, which could not be created in a read-only folder. One that
  // already exists is still mapped.
  if (inReadOnlyFolder(name) && !QFile::exists(QString::fromUtf8(name) + QStringLiteral("-shm")))
    return SQLITE_CANTOPEN;
  return real(file)->pMethods->xShmMap(real(file), region, size, extend, memory);
}

int faultShmLock(sqlite3_file* file, int offset, int count, int flags) {
  // A read transaction of a WAL file begins by taking a shared read lock.
  if ((flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_SHARED) && fails(file, TableFaults::Operation::Read)) {
    return SQLITE_IOERR_SHMLOCK;
  }
  return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}

void faultShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }

int faultShmUnmap(sqlite3_file* file, int deleteFlag) {
  return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int faultFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
  if (fails(file, TableFaults::Operation::Read)) {
    *pointer = nullptr;  // no mapping: SQLite reads with xRead, which fails
    return SQLITE_OK;
  }
  return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
}

int faultUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

// The entries are matched by place, so they must keep the order of sqlite3_io_methods. Version 3
// tells SQLite that the shared memory functions and xFetch and xUnfetch are there.
const sqlite3_io_methods faultMethods = {
    3,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    faultFetch,
    faultUnfetch,
};

int faultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  FaultFile* fault = reinterpret_cast<FaultFile*>(file);
  fault->real = reinterpret_cast<sqlite3_file*>(fault + 1);
  fault->name = name;
  fault->file.pMethods = nullptr;
  if (inReadOnlyFolder(name)) {
    if (!QFile::exists(QString::fromUtf8(name))) {
      const bool journal = flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL);
      return journal && (flags & SQLITE_OPEN_CREATE) ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
    }
    // As SQLite opens a file it may not write: for reading, and says so.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int result = base->xOpen(base, name, fault->real, flags, outFlags);
  // The base VFS's files all have version 3 methods; one with fewer is used as it is.
  if (fault->real->pMethods) fault->file.pMethods = fault->real->pMethods->iVersion >= 3 ? &faultMethods : nullptr;
  if (fault->real->pMethods && !fault->file.pMethods) {
    fault->real->pMethods->xClose(fault->real);
    return SQLITE_CANTOPEN;
  }
  if (result == SQLITE_OK && name && openObserver()) openObserver()(QString::fromUtf8(name));
  return result;
}

// This and the functions below hand on base, not the VFS they were called with, because the base's
// functions expect their own sqlite3_vfs and its pAppData.
int faultDelete(sqlite3_vfs*, const char* name, int syncDirectory) { return base->xDelete(base, name, syncDirectory); }

int faultAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
  return base->xAccess(base, name, flags, result);
}

int faultFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return base->xFullPathname(base, name, size, out);
}

void* faultDlOpen(sqlite3_vfs*, const char* name) { return base->xDlOpen(base, name); }
void faultDlError(sqlite3_vfs*, int size, char* message) { base->xDlError(base, size, message); }
// Returns a pointer to a function, the symbol that was looked up, hence the unusual declaration.
void (*faultDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return base->xDlSym(base, handle, symbol); }
void faultDlClose(sqlite3_vfs*, void* handle) { base->xDlClose(base, handle); }
int faultRandomness(sqlite3_vfs*, int size, char* out) { return base->xRandomness(base, size, out); }
int faultSleep(sqlite3_vfs*, int microseconds) { return base->xSleep(base, microseconds); }
int faultCurrentTime(sqlite3_vfs*, double* now) { return base->xCurrentTime(base, now); }
int faultGetLastError(sqlite3_vfs*, int size, char* out) { return base->xGetLastError(base, size, out); }
int faultCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return base->xCurrentTimeInt64(base, now); }

}  // namespace

void TableFaults::install() {
  // A second run would find faultVfs as the default and make it its own base, so that each call
  // would end up calling itself.
  if (base) return;
  base = sqlite3_vfs_find(nullptr);
  faultVfs = *base;  // the system calls and the rest as the base has them
  // Version 2 ends with xCurrentTimeInt64, the last function set below. Capping it there keeps
  // SQLite from using the version 3 system call members copied from the base.
  faultVfs.iVersion = std::min(base->iVersion, 2);
  // SQLite allocates this many bytes per file, enough for the wrapper and the base's file behind
  // it.
  faultVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + base->szOsFile;
  faultVfs.pNext = nullptr;
  faultVfs.zName = "quennet-faults";
  faultVfs.pAppData = nullptr;
  faultVfs.xOpen = faultOpen;
  faultVfs.xDelete = faultDelete;
  faultVfs.xAccess = faultAccess;
  faultVfs.xFullPathname = faultFullPathname;
  faultVfs.xDlOpen = faultDlOpen;
  faultVfs.xDlError = faultDlError;
  faultVfs.xDlSym = faultDlSym;
  faultVfs.xDlClose = faultDlClose;
  faultVfs.xRandomness = faultRandomness;
  faultVfs.xSleep = faultSleep;
  faultVfs.xCurrentTime = faultCurrentTime;
  faultVfs.xGetLastError = faultGetLastError;
  faultVfs.xCurrentTimeInt64 = faultCurrentTimeInt64;
  // The 1 makes it the default VFS, so connections opened later without naming one go through it.
  // Those already open keep the VFS they started with.
  sqlite3_vfs_register(&faultVfs, 1);
}

// With after at 0 the very next matching call fails. There is one armed state, so a new call
// replaces the earlier one, whatever its table.
void TableFaults::failAfter(const QString& tableName, Operation operation, int after) {
  install();
  const QString path = locateTable(tableName).path;
  Armed& state = armed();
  state.on = true;
  state.path = QFile::encodeName(path);
  const QString canonical = QFileInfo(path).canonicalFilePath();
  // canonicalFilePath() is empty for a file that does not exist yet, and then the plain path
  // serves for both.
  state.canonicalPath = canonical.isEmpty() ? state.path : QFile::encodeName(canonical);
  state.operation = operation;
  state.remaining = after;
}

void TableFaults::setReadOnlyFolder(const QString& folder, bool on) {
  install();
  // The same form that inReadOnlyFolder() builds from a file name, or the lookup would miss.
  const QString key = QDir::cleanPath(QDir(folder).absolutePath());
  if (on)
    readOnlyFolders().insert(key);
  else
    readOnlyFolders().remove(key);
}

void TableFaults::observeOpens(std::function<void(const QString& path)> observer) {
  install();
  openObserver() = std::move(observer);
}

void TableFaults::clear() {
  armed() = Armed();
  openObserver() = nullptr;
  readOnlyFolders().clear();
}

}  // namespace host
