/*
 * Works out the schema and folder names of a bench run from the catalogue and a suffix, by text
 * alone: nothing is opened or created here. Equal input gives equal names.
 */
#include "bench/benchcatalogue.h"

#include <QDir>
#include <QFileInfo>

namespace bench {

namespace {

QString identifierPart(const QString& text) {
  QString part;
  // "Demo-100K" becomes "demo_100k". The limit of 128 is needed because isLetterOrNumber also
  // accepts letters beyond ASCII, which become "_" here.
  for (const QChar c : text) part += c.isLetterOrNumber() && c.unicode() < 128 ? c.toLower() : QLatin1Char('_');
  return part;
}

}  // namespace

QString Catalogue::storeName() const { return onServer() ? QStringLiteral("server") : QStringLiteral("folder"); }

QString benchServer() { return qEnvironmentVariable("QUENNET_BENCH_SERVER"); }

QString serverSchemaFor(const QString& folder) {
  return QStringLiteral("bench_") + identifierPart(QFileInfo(folder).fileName());
}

QString privateFolder(const Catalogue& catalogue, const QString& suffix) {
  return QDir(catalogue.folder)
      .filePath(suffix.isEmpty() ? QStringLiteral("bench-private") : QStringLiteral("bench-private-") + suffix);
}

QString privateSchema(const Catalogue& catalogue, const QString& suffix) {
  return catalogue.schema + QStringLiteral("_priv") +
         (suffix.isEmpty() ? QString() : QLatin1Char('_') + identifierPart(suffix));
}

}  // namespace bench
