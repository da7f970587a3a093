#include "host/store/folder/internal/tableconnection.h"

#include <sys/stat.h>

#include <QFile>

#include "host/store/folder/internal/tablefile.h"

namespace host {

namespace {

bool fileIdentity(const QString& path, unsigned long long* device, unsigned long long* inode) {
  struct stat info;
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
  *device = static_cast<unsigned long long>(info.st_dev);
  *inode = static_cast<unsigned long long>(info.st_ino);
  return true;
}

}  // namespace

bool TableConnection::open(const QString& path, bool scratch, TableStructure* structure, Status* error) {
  close();
  path_ = path;
  if (!fileIdentity(path, &device_, &inode_)) device_ = inode_ = 0;
  lastLook_.start();
  if (!db_.open(path, Database::Mode::ReadWrite, error) && !db_.open(path, Database::Mode::ReadOnly, error)) {
    return false;
  }
  readOnly_ = db_.isReadOnly();
  if (!TableFile::configure(db_, scratch, error)) {
    db_.close();
    return false;
  }
  // TEMP filter tables in memory. No memory map: every page of the file that a
  // mapped connection touched counts as the process's resident memory (the record
  // form reached 500 MB at 1M documents), and at 1M documents the searches' scans
  // measured as fast reading through the page cache (4.9 s against 4.8 s with no
  // criterion, 6.1 s against 6.2 s for the date pass).
  Status ignored;
  db_.exec(QStringLiteral("PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0;"), &ignored);
  if (!TableFile::readStructure(db_, structure, error)) {
    db_.close();
    return false;
  }
  return true;
}

bool TableConnection::fileReplaced(bool beforeWrite) {
  if (!beforeWrite && lastLook_.isValid() && lastLook_.elapsed() < kReplaceCheckMs) return false;
  lastLook_.start();
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (!fileIdentity(path_, &device, &inode)) return true;
  return device != device_ || inode != inode_;
}

void TableConnection::close() {
  statements_.clear();
  slots_.clear();
  db_.close();
}

Statement* TableConnection::prepared(const QString& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    Statement statement(db_, sql);
    if (!statement.isValid()) return nullptr;
    found = statements_.emplace(sql, std::move(statement)).first;
  }
  found->second.reset();
  return &found->second;
}

Statement* TableConnection::inSlot(int slot) {
  const auto found = slots_.find(slot);
  if (found == slots_.end()) return nullptr;
  found->second.reset();
  return &found->second;
}

Statement* TableConnection::prepareInSlot(int slot, const QString& sql) {
  Statement statement(db_, sql);
  if (!statement.isValid()) return nullptr;
  return &slots_.insert_or_assign(slot, std::move(statement)).first->second;
}

void TableConnection::clearStatements() {
  statements_.clear();
  slots_.clear();
}

Status TableConnection::failure(const QString& what, const QString& tableName) const {
  return {StatusCode::Io, QStringLiteral("%1 in %2: %3").arg(what, tableName, db_.lastStatus().message())};
}

qint64 TableConnection::dataVersion() {
  Statement* statement = prepared(QStringLiteral("PRAGMA data_version"));
  if (!statement) return -1;
  const bool stepped = statement->step();
  const qint64 version = stepped ? statement->integer(0) : -1;
  statement->reset();
  return version;
}

}  // namespace host
