#include "app/recentcatalogues.h"

#include <QSettings>

namespace recentcatalogues {

namespace {

const QString kKey = QStringLiteral("catalogues/recent");

QSettings store() { return QSettings(QStringLiteral("Quennet"), QStringLiteral("Quennet")); }

void save(const QStringList& catalogues) {
  QSettings settings = store();
  settings.setValue(kKey, catalogues);
  settings.sync();
}

}  // namespace

QStringList list() {
  QStringList kept = store().value(kKey).toStringList();
  kept.removeAll(QString());
  return kept.mid(0, kRecentCatalogues);
}

void remember(const QString& catalogue) {
  if (catalogue.trimmed().isEmpty()) return;
  QStringList kept = list();
  kept.removeAll(catalogue);
  kept.prepend(catalogue);
  save(kept.mid(0, kRecentCatalogues));
}

void forget(const QString& catalogue) {
  QStringList kept = list();
  kept.removeAll(catalogue);
  save(kept);
}

}  // namespace recentcatalogues
