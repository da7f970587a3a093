#include "host/store/folder/internal/scratchwrites.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "host/messages/messages.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/deferredcopies.h"

namespace host {

ScratchWrites& ScratchWrites::instance() {
  static ScratchWrites registry;
  return registry;
}

void ScratchWrites::opened(const QString& path, ScratchWriter* writer) {
  const auto found = writers_.find(path);
  if (found != writers_.end() && found->second != writer) found->second->commitGroup();
  writers_[path] = writer;
  watchOpens();
  scheduleCommit();
}

void ScratchWrites::watchOpens() {
  if (hooked_) return;
  // A connection opened anywhere in the host (a whole-table operation, the query
  // engine's own) sees what the groups wrote, and the copy a work table stands for.
  Database::setOpenObserver([](const QString& opened) {
    ScratchWrites::instance().commit(opened);
    DeferredCopies::instance().makeBeforeOpen(opened);
  });
  hooked_ = true;
}

void ScratchWrites::closed(const QString& path, ScratchWriter* writer) {
  const auto found = writers_.find(path);
  if (found != writers_.end() && found->second == writer) writers_.erase(found);
}

void ScratchWrites::commit(const QString& path, const ScratchWriter* except) {
  const auto found = writers_.find(path);
  if (found == writers_.end() || found->second == except) return;
  ScratchWriter* writer = found->second;
  writers_.erase(found);
  writer->commitGroup();
}

void ScratchWrites::commitAll() {
  // Copy first: a writer unregisters itself while it commits.
  std::vector<ScratchWriter*> writers;
  for (const auto& entry : writers_) writers.push_back(entry.second);
  writers_.clear();
  for (ScratchWriter* writer : writers) writer->commitGroup();
}

void ScratchWrites::lost(const QString& path, const Status& failure) {
  failures_[path] = failure;
  message(failure.message());
}

bool ScratchWrites::takeFailure(const QString& path, Status* failure) {
  const auto found = failures_.find(path);
  if (found == failures_.end()) return false;
  *failure = found->second;
  failures_.erase(found);
  return true;
}

void ScratchWrites::scheduleCommit() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  // The first turn of the event loop (also a nested one: a modal box, a wait)
  // commits every group, so a user never looks at uncommitted work tables. The
  // timer and the hook belong to this application and its dispatcher: one made
  // after them (a test's second application) gets its own.
  if (scheduledIn_ != application) {
    scheduledIn_ = application;
    QTimer::singleShot(0, application, [this] {
      scheduledIn_ = nullptr;
      commitAll();
    });
  }
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher && hookedTo_ != dispatcher) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { commitAll(); });
    hookedTo_ = dispatcher;
  }
}

}  // namespace host
