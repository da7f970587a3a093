/*
 * Names temporary files after the process that writes them, and deletes those whose process has
 * ended. The process id in the name is the only link between the two, so temporarySuffix() and the
 * pattern in temporaryName() must keep agreeing.
 */
#include "host/store/folder/internal/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "host/store/lockholder.h"

namespace host {

namespace {

// "NAME.copy-PID", "NAME.answer-PID.new-PID-journal" ...: the last process id
// before the side-file ending names the writer.
const QRegularExpression& temporaryName() {
  // The greedy start makes the last id count: "a.copy-12.new-34-wal" captures 34.
  static const QRegularExpression pattern(QStringLiteral("^.+\\.(?:copy|answer|new)-(\\d+)(?:-journal|-wal|-shm)?$"));
  return pattern;
}

}  // namespace

QString temporarySuffix(const QString& kind) {
  return QStringLiteral(".%1-%2").arg(kind).arg(QCoreApplication::applicationPid());
}

QStringList removeLeftovers(const QString& folder) {
  QStringList removed;
  const qint64 self = QCoreApplication::applicationPid();
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
  for (const QFileInfo& file : files) {
    const QRegularExpressionMatch match = temporaryName().match(file.fileName());
    if (!match.hasMatch()) continue;
    const qint64 pid = match.captured(1).toLongLong();
    if (pid == self || processIsRunning(pid)) continue;
    // A file that cannot be deleted is left out of the result and raises no error.
    if (QFile::remove(file.absoluteFilePath())) removed << file.fileName();
  }
  return removed;
}

void openPrivateFolder(const QString& folder) {
  static QSet<QString> opened;
  // Absolute and cleaned, so that different spellings of a folder share one entry.
  const QString key = QDir::cleanPath(QDir(folder).absolutePath());
  if (opened.contains(key)) return;
  // Noted before the cleanup, so each folder is cleaned once per process, even if some files stay.
  opened.insert(key);
  removeLeftovers(key);
}

}  // namespace host
