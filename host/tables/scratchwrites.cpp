#include "host/tables/scratchwrites.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "host/tables/database.h"

namespace host {

ScratchWrites& ScratchWrites::instance() {
  static ScratchWrites registry;
  return registry;
}

void ScratchWrites::opened(const QString& path, ScratchWriter* writer) {
  const auto found = writers_.find(path);
  if (found != writers_.end() && found->second != writer) found->second->commitGroup();
  writers_[path] = writer;
  if (!hooked_) {
    // A connection opened anywhere in the host (a whole-table operation, the query
    // engine's own) sees what the groups wrote.
    Database::setOpenObserver([](const QString& opened) { ScratchWrites::instance().commit(opened); });
    hooked_ = true;
  }
  scheduleCommit();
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

void ScratchWrites::scheduleCommit() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || scheduled_) return;
  scheduled_ = true;
  // The first turn of the event loop (also a nested one: a modal box, a wait)
  // commits every group, so a user never looks at uncommitted work tables.
  QTimer::singleShot(0, application, [this] {
    scheduled_ = false;
    commitAll();
  });
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    static bool connected = false;
    if (!connected) {
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { commitAll(); });
      connected = true;
    }
  }
}

}  // namespace host
