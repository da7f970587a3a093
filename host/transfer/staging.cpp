#include "host/transfer/staging.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "host/store/folder/folderkind.h"
#include "host/store/lockholder.h"

namespace host {

namespace {

// The machine as a name may hold it: letters, digits, '.', '_' and '-'.
QString machineInName(const QString& host) {
  QString name = host;
  for (QChar& c : name) {
    if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-') c = u'_';
  }
  return name.isEmpty() ? QStringLiteral("unknown") : name;
}

}  // namespace

QString stagingPath(const QString& destination, const StagingKind& kind) {
  const LockHolder& self = LockHolder::self();
  return QStringLiteral("%1.%2-%3-%4%5")
      .arg(destination, kind.word, machineInName(self.host))
      .arg(self.pid)
      .arg(kind.ending);
}

QStringList clearDeadStaging(const QString& destination, const QList<StagingKind>& kinds, const QString& what) {
  QStringList notes;
  const QFileInfo target(destination);
  const QDir folder = target.absoluteDir();
  const QString here = machineInName(LockHolder::self().host);
  const bool localDisk = !isNetworkFolder(folder.absolutePath());
  for (const StagingKind& kind : kinds) {
    // "NAME.part-HOST-PID.zip", or "NAME.part-PID.zip" without the machine.
    const QRegularExpression pattern(QStringLiteral("^%1\\.%2-(?:(.+)-)?(\\d+)%3$")
                                         .arg(QRegularExpression::escape(target.fileName()),
                                              QRegularExpression::escape(kind.word),
                                              QRegularExpression::escape(kind.ending)));
    const QDir::Filters filter = (kind.folder ? QDir::Dirs : QDir::Files) | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : folder.entryInfoList(filter)) {
      const QRegularExpressionMatch match = pattern.match(entry.fileName());
      if (!match.hasMatch()) continue;
      const QString machine = match.captured(1);
      const qint64 pid = match.captured(2).toLongLong();
      const QString shown = QDir::toNativeSeparators(entry.absoluteFilePath());
      if (machine.isEmpty() && !localDisk) {
        notes << QStringLiteral("Left %1 alone: it may belong to %2 on another machine").arg(shown, what);
        continue;
      }
      if (!machine.isEmpty() && machine != here) {
        notes << QStringLiteral("Left %1 alone: it belongs to %2 on %3").arg(shown, what, machine);
        continue;
      }
      if (pid == LockHolder::self().pid) continue;  // this process's own, in use
      if (processIsRunning(pid)) {
        notes << QStringLiteral("Left %1 alone: %2 in process %3 is still making it").arg(shown, what).arg(pid);
        continue;
      }
      const bool removed =
          kind.folder ? QDir(entry.absoluteFilePath()).removeRecursively() : QFile::remove(entry.absoluteFilePath());
      notes << (removed ? QStringLiteral("Removed %1, left by %2 that stopped part-way").arg(shown, what)
                        : QStringLiteral("Could not remove %1, left by %2 that stopped part-way").arg(shown, what));
    }
  }
  return notes;
}

}  // namespace host
