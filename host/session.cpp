#include "host/session.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace host {

namespace {

const QString kPrivAlias = QStringLiteral(":PRIV:");

QString withExtension(const QString& fileName) {
  if (QFileInfo(fileName).suffix().isEmpty()) return fileName + QStringLiteral(".DB");
  return fileName;
}

// Finds fileName in directory ignoring case; returns the real path or an empty string.
QString findIgnoringCase(const QString& directory, const QString& fileName) {
  // The exact spelling is tried first, so where two files differ only in case the one named
  // exactly wins, and the folder is listed only when that fails.
  QDir dir(directory);
  const QString exact = dir.filePath(fileName);
  if (QFileInfo::exists(exact)) return QFileInfo(exact).absoluteFilePath();
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries) {
    if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return dir.absoluteFilePath(entry);
  }
  return {};
}

}  // namespace

Session& Session::current() {
  static Session session;
  return session;
}

void Session::setWorkDir(const QString& directory) {
  // Stored as an absolute path, so a later change of the current directory does not affect it.
  workDir_ = QDir(directory).absolutePath();
}

void Session::setPrivDir(const QString& directory) {
  privDir_ = directory.isEmpty() ? QString() : QDir(directory).absolutePath();
}

QString Session::defaultPrivDir() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".quennet"));
  return QDir(base).filePath(QStringLiteral("private"));
}

QString Session::resolveTable(const QString& name, bool* exists) const {
  QString directory = workDir_.isEmpty() ? QDir::currentPath() : workDir_;
  QString rest = name.trimmed();
  if (rest.startsWith(kPrivAlias, Qt::CaseInsensitive)) {
    directory = privDir_.isEmpty() ? defaultPrivDir() : privDir_;
    rest = rest.mid(kPrivAlias.size());
    // mkpath also succeeds when the folder is already there, so this can run at each lookup.
    QDir().mkpath(directory);
  }
  // A table name never names a folder: only its last part counts.
  rest = withExtension(QFileInfo(rest).fileName());
  const QString found = findIgnoringCase(directory, rest);
  if (exists) *exists = !found.isEmpty();
  if (!found.isEmpty()) return found;
  return QDir(directory).absoluteFilePath(rest.toUpper());
}

QString Session::resolveFile(const QString& name, bool* exists) const {
  const QString directory = workDir_.isEmpty() ? QDir::currentPath() : workDir_;
  // Unlike a table name, this one gets no extension and no alias handling, and a file not found
  // keeps the case it was given.
  const QString fileName = QFileInfo(name.trimmed()).fileName();
  const QString found = findIgnoringCase(directory, fileName);
  if (exists) *exists = !found.isEmpty();
  if (!found.isEmpty()) return found;
  return QDir(directory).absoluteFilePath(fileName);
}

// Works on the text alone, without looking at the disk: " :priv:srchhits" becomes "SRCHHITS.DB".
// The same name in both directories therefore gives the same result.
QString Session::canonicalTableName(const QString& name) {
  QString rest = name.trimmed();
  if (rest.startsWith(kPrivAlias, Qt::CaseInsensitive)) rest = rest.mid(kPrivAlias.size());
  return withExtension(QFileInfo(rest).fileName()).toUpper();
}

}  // namespace host
