/*
 * Keeps a half-built catalogue apart by writing it under a hidden name that carries this process's
 * id, then bringing it in by renames. The order of calls is make(), filling path(), then place(),
 * with discard() to clear up. make() notes whether the target existed, and place() chooses its way
 * by that note rather than by looking again. An empty staging_ means that nothing is left to
 * remove, so discard() deletes nothing after a place() that succeeded.
 */
#include "app/initstaging.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>

namespace {

const QString kMarker = QStringLiteral(".quennet-init-");

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means that it does but
// belongs to another user. The test for pid > 0 is needed because kill() takes 0 and negative
// numbers as process groups.
bool processRuns(qint64 pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool renamePath(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The staging folders in folder whose names start with prefix and end in a process id.
QStringList stagingFoldersIn(const QString& folder, const QString& prefix) {
  // The prefix can hold the target's own name, so it is escaped to match literally: with the
  // prefix ".cat.quennet-init-", the folder ".cat.quennet-init-4711" gives 4711.
  const QRegularExpression name(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(prefix)));
  QStringList found;
  for (const QString& entry : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QRegularExpressionMatch match = name.match(entry);
    if (match.hasMatch() && !processRuns(match.captured(1).toLongLong())) found << QDir(folder).filePath(entry);
  }
  return found;
}

}  // namespace

InitStaging::InitStaging(QString target) : target_(std::move(target)) {}

QStringList InitStaging::removeAbandoned() const {
  const QFileInfo target(target_);
  QStringList removed = stagingFoldersIn(target.absolutePath(), QLatin1Char('.') + target.fileName() + kMarker);
  if (target.isDir()) removed += stagingFoldersIn(target_, kMarker);
  for (const QString& folder : removed) QDir(folder).removeRecursively();
  return removed;
}

bool InitStaging::make(QString* reason) {
  const QFileInfo target(target_);
  targetExisted_ = target.isDir();
  const QString pid = QString::number(QCoreApplication::applicationPid());
  staging_ = targetExisted_
                 ? QDir(target_).filePath(kMarker + pid)
                 : QDir(target.absolutePath()).filePath(QLatin1Char('.') + target.fileName() + kMarker + pid);
  QDir(staging_).removeRecursively();  // a folder of this process id is no one else's
  if (!QDir().mkpath(staging_)) {
    *reason = QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(staging_));
    staging_.clear();
    return false;
  }
  return true;
}

bool InitStaging::place(QString* reason) {
  if (!targetExisted_) {
    if (renamePath(staging_, target_)) {
      staging_.clear();
      return true;
    }
    *reason = QStringLiteral("cannot rename %1 to %2")
                  .arg(QDir::toNativeSeparators(staging_), QDir::toNativeSeparators(target_));
    return false;
  }
  const QStringList files = QDir(staging_).entryList(QDir::Files | QDir::Hidden);
  QStringList moved;
  for (const QString& file : files) {
    if (!renamePath(QDir(staging_).filePath(file), QDir(target_).filePath(file))) {
      *reason = QStringLiteral("cannot move %1 into %2").arg(file, QDir::toNativeSeparators(target_));
      // The files moved so far go back into staging, where a later discard() removes them with the
      // rest.
      for (const QString& back : moved) renamePath(QDir(target_).filePath(back), QDir(staging_).filePath(back));
      return false;
    }
    moved << file;
  }
  QDir().rmdir(staging_);
  staging_.clear();
  return true;
}

void InitStaging::discard() {
  if (!staging_.isEmpty()) QDir(staging_).removeRecursively();
  staging_.clear();
}
