#include "host/store/folder/internal/deferredcopies.h"

#include <QFileInfo>

#include "host/store/folder/internal/scratchwrites.h"
#include "host/store/folder/internal/tablefilecopy.h"
#include "host/store/folder/internal/tableregistry.h"

namespace host {

namespace {

// The source's data version on the watching connection: it changes when any other
// connection commits to the file.
bool readDataVersion(Database& db, qint64* version) {
  Statement statement(db, QStringLiteral("PRAGMA data_version"));
  if (!statement.isValid() || !statement.step()) return false;
  *version = statement.integer(0);
  return true;
}

QDateTime metadataChanged(const QFileInfo& file) { return file.fileTime(QFileDevice::FileMetadataChangeTime); }

}  // namespace

DeferredCopies& DeferredCopies::instance() {
  static DeferredCopies copies;
  return copies;
}

bool DeferredCopies::defer(const TableLocation& source, const TableLocation& target, Status* error) {
  // Connections still open on the target's file let go: their next use opens it
  // anew, which makes the copy. That drops an earlier pending copy too.
  TableRegistry::instance().beforeReplace(target.path);
  Pending pending;
  pending.source = readLocation(source);
  pending.target = target;
  pending.watch = std::make_unique<Database>();
  if (!pending.watch->open(pending.source.path, Database::Mode::ReadWrite, error)) return false;
  // A write-protected source is read as an unchanging file (Database::open), which
  // the statements that would read it in the copy's place cannot attach: copy now.
  if (pending.watch->isReadOnly()) {
    pending.watch.reset();
    return copyTableWhole(pending.source, target, error);
  }
  const QFileInfo file(pending.source.path);
  pending.size = file.size();
  pending.changed = metadataChanged(file);
  if (!readDataVersion(*pending.watch, &pending.dataVersion)) {
    *error = {
        StatusCode::Io,
        QStringLiteral("Cannot read %1: %2").arg(pending.source.displayName, pending.watch->lastStatus().message())};
    return false;
  }
  ScratchWrites::instance().watchOpens();
  pending_[target.path] = std::move(pending);
  return true;
}

TableLocation DeferredCopies::readLocation(const TableLocation& location) const {
  const auto found = pending_.find(location.path);
  return found == pending_.end() ? location : found->second.source;
}

QString DeferredCopies::readPath(const QString& path) const {
  const auto found = pending_.find(path);
  return found == pending_.end() ? path : found->second.source.path;
}

bool DeferredCopies::sourceUnchanged(const QString& targetPath) {
  const auto found = pending_.find(targetPath);
  if (found == pending_.end()) return false;
  Pending& pending = found->second;
  qint64 version = 0;
  const QFileInfo file(pending.source.path);
  return readDataVersion(*pending.watch, &version) && version == pending.dataVersion && file.size() == pending.size &&
         metadataChanged(file) == pending.changed;
}

bool DeferredCopies::make(const QString& targetPath, Status* error) {
  const auto found = pending_.find(targetPath);
  if (found == pending_.end()) return true;
  const Pending pending = std::move(found->second);
  pending_.erase(found);
  return copyTableWhole(pending.source, pending.target, error);
}

void DeferredCopies::drop(const QString& targetPath) { pending_.erase(targetPath); }

void DeferredCopies::makeBeforeOpen(const QString& path) {
  if (!isPending(path)) return;
  Status failure;
  if (!make(path, &failure)) ScratchWrites::instance().lost(path, failure);
}

}  // namespace host
