/*
 * Keeps the zoom in the user's settings under one key, where a missing key stands for 100.
 */
#include "app/viewzoom.h"

#include <QSettings>

namespace viewzoom {

namespace {
const QString kKey = QStringLiteral("view/zoomPercent");

QSettings store() { return QSettings(QStringLiteral("Quennet"), QStringLiteral("Quennet")); }
}  // namespace

int savedPercent() {
  bool ok = false;
  const int percent = store().value(kKey, 100).toInt(&ok);
  // Text that is no number, zero and negative values all read as 100.
  return ok && percent > 0 ? percent : 100;
}

void savePercent(int percent) {
  QSettings settings = store();
  if (percent == 100) {
    settings.remove(kKey);
  } else {
    settings.setValue(kKey, percent);
  }
}

}  // namespace viewzoom
