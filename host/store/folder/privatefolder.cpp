#include "host/store/folder/internal/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <iterator>

#include "host/store/lockholder.h"

namespace host {

namespace {

// Indexed by TemporaryKind.
constexpr const char* kKindNames[] = {"copy", "answer", "new", "fill", "empty"};
static_assert(std::size(kKindNames) == static_cast<size_t>(TemporaryKind::Empty) + 1,
              "every temporary kind has a name");

// "NAME.copy-PID", "NAME.answer-PID.new-PID-journal" ...: the last process id
// before the side-file ending names the writer.
const QRegularExpression& temporaryName() {
  static const QRegularExpression pattern = [] {
    QStringList kinds;
    for (const char* kind : kKindNames) kinds << QLatin1String(kind);
    return QRegularExpression(QStringLiteral("^.+\\.(?:%1)-(\\d+)(?:-journal|-wal|-shm)?$").arg(kinds.join(u'|')));
  }();
  return pattern;
}

}  // namespace

QString temporarySuffix(TemporaryKind kind) {
  return QStringLiteral(".%1-%2")
      .arg(QLatin1String(kKindNames[static_cast<int>(kind)]))
      .arg(QCoreApplication::applicationPid());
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
