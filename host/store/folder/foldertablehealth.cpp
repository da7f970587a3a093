#include "host/store/folder/internal/foldertablehealth.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <future>
#include <map>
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

struct Kept {
  std::map<QString, QuickCheck> quickChecks;  // by path
  QSet<QString> reported;                     // path + reason
};

Kept& kept() {
  static Kept state;
  return state;
}

Status damaged(const TableLocation& location, const QString& reason) {
  return {StatusCode::Io, QStringLiteral("Table %1 is damaged:\n%2").arg(location.displayName, reason)};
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
Status quickCheck(const TableLocation& location) {
  Database db;
  Status status;
  if (!db.open(location.path, Database::Mode::ReadOnly, &status)) {
    return unreadable(location, status.code() == StatusCode::ReadOnly
                                    ? status.message()
                                    : QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
  }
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

}  // namespace

void FolderTableHealth::checkAhead(const QStringList& tableNames) {
  struct Pending {
    TableLocation location;
    FileIdentity identity;
    std::future<Status> verdict;
  };
  std::vector<Pending> pending;
  for (const QString& name : tableNames) {
    Pending next{locateTable(name), {}, {}};
    Status ignored;
    if (next.location.scratch || !next.location.exists || !checkHeader(next.location, &ignored) ||
        !identityOf(next.location.path, &next.identity))
      continue;
    const auto found = kept().quickChecks.find(next.location.path);
    if (found != kept().quickChecks.end() && found->second.identity == next.identity) continue;
    // Each thread has a connection of its own; nothing else is shared.
    next.verdict = std::async(std::launch::async, [location = next.location] { return quickCheck(location); });
    pending.push_back(std::move(next));
  }
  for (Pending& check : pending)
    kept().quickChecks.insert_or_assign(check.location.path, QuickCheck{check.identity, check.verdict.get()});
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
  auto found = kept().quickChecks.find(location.path);
  if (found == kept().quickChecks.end() || !(found->second.identity == identity)) {
    found = kept().quickChecks.insert_or_assign(location.path, QuickCheck{identity, quickCheck(location)}).first;
  }
  reason = found->second.verdict;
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

void FolderTableHealth::forget() { kept() = Kept(); }

}  // namespace host
