#include "host/tables/storefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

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

QString cleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

QString folderOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).absolutePath()); }

void setIn(QSet<QString>* set, const QString& folder, bool on) {
  if (on)
    set->insert(cleanFolder(folder));
  else
    set->remove(cleanFolder(folder));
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

}  // namespace host
