/*
 * Puts a copy of the default SQLite VFS in front of the original, with its open routine and
 * per-file size replaced. Each file opened through it gets a wrapper object whose method table
 * forwards calls to the real file stored right behind it; a write first compares the file's path
 * with the failing suffix. The VFS pointers and the suffix are globals shared by all wrapped
 * files, so the constructor has to fill them before a file is opened.
 */
#include "failingwrites.h"

#include <sqlite3.h>

#include <new>
#include <string>

namespace host::testing {

namespace {

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs wrapper;
// Empty means that no write fails; fails() tests for this first, since every path ends with an
// empty string.
std::string failingSuffix;

// SQLite allocates szOsFile bytes per file: this header, then the real file.
struct WrappedFile {
  // Has to stay the first member: SQLite hands back a sqlite3_file* that is cast to WrappedFile*.
  sqlite3_file base;
  sqlite3_file* real;
  // A pointer because SQLite supplies raw memory and runs no constructors; the wrapper owns the
  // string.
  std::string* path;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<WrappedFile*>(file)->real; }

bool fails(sqlite3_file* file) {
  const std::string& path = *reinterpret_cast<WrappedFile*>(file)->path;
  // The size check keeps the subtraction from wrapping. For "/t/A.DB-wal" (11 characters) and
  // "-wal" (4) the comparison starts at 7.
  return !failingSuffix.empty() && path.size() >= failingSuffix.size() &&
         path.compare(path.size() - failingSuffix.size(), failingSuffix.size(), failingSuffix) == 0;
}

int wrappedClose(sqlite3_file* file) {
  auto* wrapped = reinterpret_cast<WrappedFile*>(file);
  const int result = wrapped->real->pMethods ? wrapped->real->pMethods->xClose(wrapped->real) : SQLITE_OK;
  // Only the string is freed; the memory of both file objects belongs to SQLite.
  delete wrapped->path;
  return result;
}

int wrappedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (fails(file)) return SQLITE_IOERR_WRITE;
  return real(file)->pMethods->xWrite(real(file), data, amount, offset);
}

sqlite3_io_methods methods() {
  sqlite3_io_methods m{};
  // Version 3 tells SQLite that the shared-memory methods and xFetch/xUnfetch are present.
  m.iVersion = 3;
  m.xClose = wrappedClose;
  m.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), d, n, o); };
  m.xWrite = wrappedWrite;
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
  m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
  m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
  m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
  m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
  m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
  m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
  m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
  m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
  };
  m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
  };
  m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
  m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); };
  m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
  };
  m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
  return m;
}

const sqlite3_io_methods wrappedMethods = methods();

int wrappedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapped = reinterpret_cast<WrappedFile*>(file);
  wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
  // SQLite passes a null name for temporary files; their empty path matches no suffix.
  wrapped->path = new std::string(name ? name : "");
  const int result = realVfs->xOpen(realVfs, name, wrapped->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so the string then
  // waits for wrappedClose. Otherwise no close follows and it is freed here.
  if (wrapped->real->pMethods) {
    file->pMethods = &wrappedMethods;
  } else {
    file->pMethods = nullptr;
    delete wrapped->path;
  }
  return result;
}

}  // namespace

FailingWrites::FailingWrites() {
  realVfs = sqlite3_vfs_find(nullptr);
  wrapper = *realVfs;
  wrapper.zName = "quennet_failing_writes";
  // Room for the header plus the real file, which wrappedOpen places at wrapped + 1.
  wrapper.szOsFile = static_cast<int>(sizeof(WrappedFile)) + realVfs->szOsFile;
  wrapper.xOpen = wrappedOpen;
  wrapper.pNext = nullptr;
  sqlite3_vfs_register(&wrapper, 1);
}

FailingWrites::~FailingWrites() {
  failingSuffix.clear();
  sqlite3_vfs_unregister(&wrapper);
  // Registering it again with 1 makes the original VFS the default once more.
  sqlite3_vfs_register(realVfs, 1);
}

void FailingWrites::failWritesTo(const QString& suffix) { failingSuffix = suffix.toStdString(); }

}  // namespace host::testing
