#include "host/store/folder/internal/foldertablehealth.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/messages/messages.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablelocation.h"

namespace host {

namespace {

// A file's identity: a file replaced by a copy or a restore has another inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

struct QuickCheck {
  FileIdentity identity;
  Status verdict;
};

// A quick check under way on a thread of its own. The thread owns nothing but this
// state; stop() interrupts SQLite's check so that the process need not wait for the
// whole file to be read when it ends or forgets what it checked. A stopped check's
// verdict is never kept.
struct RunningCheck {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool stopped = false;
  sqlite3* connection = nullptr;  // while the check runs
  Status verdict;

  Status wait() {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return done; });
    return verdict;
  }
  void stop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    if (connection) sqlite3_interrupt(connection);
  }
};

struct Pending {
  FileIdentity identity;
  std::shared_ptr<RunningCheck> check;
  std::thread thread;
};

struct Kept {
  std::map<QString, QuickCheck> quickChecks;  // by path
  std::map<QString, Pending> pending;         // by path
  std::map<QString, QString> reportWanted;    // path -> table name: reported when the verdict comes
  QSet<QString> reported;                     // path + reason
  quint64 generation = 0;                     // forget() makes a new one

  ~Kept() { stopAll(); }
  void stopAll() {
    for (auto& [path, running] : pending) running.check->stop();
    for (auto& [path, running] : pending) running.thread.join();
    pending.clear();
  }
};

Kept& kept() {
  static Kept state;
  return state;
}

// A damaged file is not mended here: the text says what to do next.
Status damaged(const TableLocation& location, const QString& reason) {
  return {StatusCode::Io, QStringLiteral("Table %1 is damaged:\n%2\n"
                                         "Restore the catalogue from a backup into a new folder:\n"
                                         "quennet init NEWFOLDER --from BACKUP\n"
                                         "or put back %1 from a copy of the folder made while Quennet was not running.")
                              .arg(location.displayName, reason)};
}

Status unreadable(const TableLocation& location, const QString& reason) {
  return {StatusCode::Io, QStringLiteral("Table %1 cannot be read:\n%2").arg(location.displayName, reason)};
}

quint32 bigEndian(const QByteArray& bytes, int at, int size) {
  quint32 value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The file's first 100 bytes (SQLite's header) against its size. The page count in
// the header holds only while its "valid for" counter equals the change counter; a
// file with a -wal may lag behind its pages until that log is checkpointed, and one
// with a rollback -journal left by a crashed writer is put right from it when next
// opened for writing.
bool checkHeader(const TableLocation& location, Status* why) {
  QFile file(location.path);
  if (QFileInfo(location.path).isDir()) {
    *why = unreadable(location, QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(location.path)));
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    *why = unreadable(location, file.errorString());
    return false;
  }
  const QByteArray header = file.read(100);
  if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
    *why = damaged(location, QStringLiteral("file is not a database"));
    return false;
  }
  const quint32 pageSizeField = bigEndian(header, 16, 2);
  const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
  const quint32 changeCounter = bigEndian(header, 24, 4);
  const quint32 pageCount = bigEndian(header, 28, 4);
  const quint32 validFor = bigEndian(header, 92, 4);
  const bool logged = QFileInfo(location.path + QStringLiteral("-wal")).size() > 0 ||
                      QFileInfo(location.path + QStringLiteral("-journal")).size() > 0;
  const qint64 expected = pageSize * pageCount;
  if (!logged && validFor == changeCounter && pageCount > 0 && file.size() < expected) {
    *why = damaged(location, QStringLiteral("the file is cut short (%1 of %2 bytes)").arg(file.size()).arg(expected));
    return false;
  }
  return true;
}

// SQLite's quick check and the table's own field list, on a connection of its own.
// running, when given, is told the connection while the check runs.
Status quickCheck(const TableLocation& location, RunningCheck* running = nullptr) {
  Database db;
  Status status;
  if (!db.open(location.path, Database::Mode::ReadOnly, &status)) {
    return unreadable(location, status.code() == StatusCode::ReadOnly
                                    ? status.message()
                                    : QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
  }
  struct Registration {
    RunningCheck* running;
    Registration(RunningCheck* check, sqlite3* connection) : running(check) {
      if (!running) return;
      std::lock_guard<std::mutex> lock(running->mutex);
      running->connection = connection;
      if (running->stopped) sqlite3_interrupt(connection);
    }
    ~Registration() {
      if (!running) return;
      std::lock_guard<std::mutex> lock(running->mutex);
      running->connection = nullptr;
    }
  } registration(running, db.handle());
  Statement check(db, QStringLiteral("PRAGMA quick_check(1)"));
  if (!check.isValid()) return damaged(location, db.lastStatus().message());
  if (!check.step()) return damaged(location, db.lastStatus().message());
  const QString verdict = check.text(0);
  if (verdict != QLatin1String("ok")) return damaged(location, verdict);
  check = Statement();
  TableStructure structure;
  if (!TableFile::readStructure(db, &structure, &status)) {
    return damaged(location, QStringLiteral("it holds no field list of a table"));
  }
  return {};
}

bool identityOf(const QString& path, FileIdentity* identity) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
  identity->device = info.st_dev;
  identity->inode = info.st_ino;
  return true;
}

// The verdict of the check of path, waited for when it is still under way (unless
// wait is false); null when the file is not known to have been checked as it is.
const Status* verdictFor(const QString& path, const FileIdentity& identity, bool wait) {
  Kept& state = kept();
  const auto running = state.pending.find(path);
  if (running != state.pending.end()) {
    if (!(running->second.identity == identity)) {
      running->second.check->stop();
      running->second.thread.join();
      state.pending.erase(running);
    } else {
      {
        std::lock_guard<std::mutex> lock(running->second.check->mutex);
        if (!running->second.check->done && !wait) return nullptr;
      }
      const Status verdict = running->second.check->wait();
      running->second.thread.join();
      state.pending.erase(running);
      state.quickChecks.insert_or_assign(path, QuickCheck{identity, verdict});
    }
  }
  const auto found = state.quickChecks.find(path);
  if (found == state.quickChecks.end() || !(found->second.identity == identity)) return nullptr;
  return &found->second.verdict;
}

// A verdict came in on a thread: on the event loop, it is reported when a form
// asked for that.
void verdictArrived(const QString& path, quint64 generation) {
  Kept& state = kept();
  if (generation != state.generation) return;
  // Whoever took the verdict meanwhile (a check() that waited) left the report to this.
  const auto wanted = state.reportWanted.find(path);
  if (wanted == state.reportWanted.end()) return;
  const QString tableName = wanted->second;
  state.reportWanted.erase(wanted);
  FolderTableHealth::checkAndReport(tableName);
}

// Starts the quick check of a shared table on a thread unless it is known or under
// way for the file as it is. False when the table is not checked this way (a work
// table, or one whose header already fails: check() says why).
// yieldToUser: nobody waits for the verdict, so the check gives way to everything
// else; a check that start-up waits for runs at the process's own priority.
bool startCheck(const QString& tableName, bool yieldToUser, TableLocation* where = nullptr) {
  const TableLocation location = locateTable(tableName);
  if (where) *where = location;
  FileIdentity identity;
  Status ignored;
  if (location.scratch || !location.exists || !checkHeader(location, &ignored) || !identityOf(location.path, &identity))
    return false;
  Kept& state = kept();
  const auto running = state.pending.find(location.path);
  if (running != state.pending.end() && running->second.identity == identity) return true;
  const auto found = state.quickChecks.find(location.path);
  if (found != state.quickChecks.end() && found->second.identity == identity) return true;
  if (running != state.pending.end()) {
    running->second.check->stop();
    running->second.thread.join();
    state.pending.erase(running);
  }
  auto check = std::make_shared<RunningCheck>();
  const quint64 generation = state.generation;
  // Each thread has a connection of its own; nothing else is shared.
  std::thread thread([check, location, generation, yieldToUser] {
    // The check reads every page while the user works: it gives way to the rest of
    // the process and of the machine (Linux keeps a nice value per thread).
    if (yieldToUser) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    const Status verdict = quickCheck(location, check.get());
    bool stopped = false;
    {
      std::lock_guard<std::mutex> lock(check->mutex);
      check->verdict = verdict;
      check->done = true;
      stopped = check->stopped;
    }
    check->finished.notify_all();
    if (stopped) return;
    if (QCoreApplication* application = QCoreApplication::instance()) {
      const QString path = location.path;
      QMetaObject::invokeMethod(
          application, [path, generation] { verdictArrived(path, generation); }, Qt::QueuedConnection);
    }
  });
  state.pending.insert_or_assign(location.path, Pending{identity, check, std::move(thread)});
  return true;
}

}  // namespace

void FolderTableHealth::checkAhead(const QStringList& tableNames) {
  for (const QString& name : tableNames) startCheck(name, false);
}

void FolderTableHealth::checkInBackground(const QStringList& tableNames) {
  for (const QString& name : tableNames) {
    if (name.trimmed().startsWith(QStringLiteral(":PRIV:"), Qt::CaseInsensitive)) continue;
    TableLocation location;
    FileIdentity identity;
    if (!startCheck(name, true, &location) || !identityOf(location.path, &identity)) {
      checkAndReport(name);  // missing, unreadable or no table file: said now
    } else if (verdictFor(location.path, identity, false)) {
      checkAndReport(name);  // known already
    } else {
      kept().reportWanted.insert_or_assign(location.path, name);
    }
  }
}

bool FolderTableHealth::check(const QString& tableName, Status* why) {
  Status ignored;
  Status& reason = why ? *why : ignored;
  reason = {};
  const TableLocation location = locateTable(tableName);
  if (!location.exists) {
    reason = {StatusCode::NotFound,
              QStringLiteral("Table %1 does not exist\nin %2")
                  .arg(location.displayName, QDir::toNativeSeparators(QFileInfo(location.path).absolutePath()))};
    return false;
  }
  if (!checkHeader(location, &reason)) return false;
  FileIdentity identity;
  if (!identityOf(location.path, &identity)) {
    reason = unreadable(location, QStringLiteral("the file went away"));
    return false;
  }
  const Status* verdict = verdictFor(location.path, identity, true);
  if (!verdict) {
    verdict = &kept()
                   .quickChecks.insert_or_assign(location.path, QuickCheck{identity, quickCheck(location)})
                   .first->second.verdict;
  }
  reason = *verdict;
  return reason.isOk();
}

bool FolderTableHealth::checkAndReport(const QString& tableName, Status* why) {
  Status ignored;
  Status& reason = why ? *why : ignored;
  reason = {};
  if (tableName.trimmed().startsWith(QStringLiteral(":PRIV:"), Qt::CaseInsensitive)) return true;
  if (check(tableName, &reason)) return true;
  const QString key = locateTable(tableName).path + QLatin1Char('\n') + reason.message();
  if (!kept().reported.contains(key)) {
    kept().reported.insert(key);
    msgInfo(QStringLiteral("ERROR"), reason.message());
  }
  return false;
}

void FolderTableHealth::forget() {
  Kept& state = kept();
  state.stopAll();
  state.quickChecks.clear();
  state.reportWanted.clear();
  state.reported.clear();
  ++state.generation;
}

}  // namespace host
