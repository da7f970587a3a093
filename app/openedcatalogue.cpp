#include "app/openedcatalogue.h"

#include <QDir>
#include <QFileInfo>

#include "app/commandtable.h"
#include "records/catalogue.h"

QStringList openedCatalogueArguments(const QStringList& arguments) {
  if (arguments.size() != 1) return arguments;
  const QString& given = arguments.first();
  if (given.startsWith(QLatin1Char('-')) || given == QLatin1String("help") || findCommand(given)) return arguments;
  const QFileInfo path(given);
  QString folder;
  if (path.isFile() && path.fileName().compare(records::kMainTable, Qt::CaseInsensitive) == 0) {
    folder = path.absolutePath();
  } else if (path.isDir() && QFileInfo::exists(QDir(given).filePath(records::kMainTable))) {
    folder = QDir(given).absolutePath();
  }
  if (folder.isEmpty()) return arguments;
  return {QStringLiteral("--workdir"), folder};
}
