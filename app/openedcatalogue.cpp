#include "app/openedcatalogue.h"

#include <QDir>
#include <QFileInfo>

#include "app/commandtable.h"
#include "records/catalogue.h"

namespace {

// The catalogue folder that given names (the main table file or the folder holding
// it), or empty.
QString catalogueFolder(const QString& given) {
  const QFileInfo path(given);
  if (path.isFile() && path.fileName().compare(records::kMainTable, Qt::CaseInsensitive) == 0) {
    return path.absolutePath();
  }
  if (path.isDir() && QFileInfo::exists(QDir(given).filePath(records::kMainTable))) return QDir(given).absolutePath();
  return QString();
}

// Whether word ("--privdir", "-x") is an option of the window that takes its value
// from the next word.
bool takesNextWord(const QString& word) {
  if (word.contains(QLatin1Char('='))) return false;
  QString name = word;
  while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
  for (const QCommandLineOption& option : windowCommand().options) {
    if (option.names().contains(name)) return !option.valueName().isEmpty();
  }
  return false;
}

}  // namespace

QStringList openedCatalogueArguments(const QStringList& arguments) {
  int catalogueAt = -1;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& word = arguments[i];
    if (word.startsWith(QLatin1Char('-'))) {
      if (takesNextWord(word)) ++i;
      continue;
    }
    if (catalogueAt >= 0) return arguments;  // two words: not the window's command line
    catalogueAt = i;
  }
  if (catalogueAt < 0) return arguments;
  const QString& given = arguments[catalogueAt];
  if (given == QLatin1String("help") || findCommand(given)) return arguments;
  const QString folder = catalogueFolder(given);
  if (folder.isEmpty()) return arguments;
  QStringList opened = arguments;
  opened.replace(catalogueAt, folder);
  opened.insert(catalogueAt, QStringLiteral("--workdir"));
  return opened;
}
