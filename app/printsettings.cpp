/*
 * Keeps one string in the user's QSettings; saving an empty directory removes the key, so that the
 * next read gives an empty string again.
 */
#include "app/printsettings.h"

#include <QSettings>

namespace printsettings {

namespace {
const QString kKey = QStringLiteral("printing/pdfDirectory");

QSettings store() { return QSettings(QStringLiteral("Quennet"), QStringLiteral("Quennet")); }
}  // namespace

QString savedPdfDirectory() { return store().value(kKey).toString(); }

void savePdfDirectory(const QString& directory) {
  QSettings settings = store();
  if (directory.isEmpty()) {
    settings.remove(kKey);
  } else {
    settings.setValue(kKey, directory);
  }
}

}  // namespace printsettings
