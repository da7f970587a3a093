#include "host/store/folderhold.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

const QString kLockFile = QStringLiteral("Holder.lock");
constexpr int kNameWaits = 40;  // of 25 ms: a new holder names itself right after it locks

QString machinePart(const QString& host) {
  QString part = host;
  part.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._]")), QStringLiteral("_"));
  return part.isEmpty() ? QStringLiteral("unknown") : part;
}

const QRegularExpression& sessionName() {
  static const QRegularExpression pattern(QStringLiteral("^session-(.+)-(\\d+)$"));
  return pattern;
}

bool lockWhole(int descriptor) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(descriptor, F_SETLK, &lock) == 0;
}

// The holder the lock file names: "USER\nMACHINE\nPID\n"; empty when it names none.
LockHolder readHolder(int descriptor) {
  QByteArray bytes(512, '\0');
  const ssize_t read = ::pread(descriptor, bytes.data(), bytes.size(), 0);
  if (read <= 0) return {};
  const QStringList lines = QString::fromUtf8(bytes.left(read)).split(QLatin1Char('\n'));
  if (lines.size() < 3) return {};
  return {lines[0], lines[1], lines[2].toLongLong(), {}};
}

bool writeHolder(int descriptor, const LockHolder& holder) {
  const QByteArray text = QStringLiteral("%1\n%2\n%3\n").arg(holder.user, holder.host).arg(holder.pid).toUtf8();
  return ::ftruncate(descriptor, 0) == 0 && ::pwrite(descriptor, text.constData(), text.size(), 0) == text.size();
}

Status systemFailure(const QString& what) {
  return {StatusCode::Io, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)))};
}

}  // namespace

FolderHold::~FolderHold() { release(); }

FolderHold::Outcome FolderHold::take(const QString& folder, LockHolder* holder, Status* error) {
  release();
  const QString path = QDir(folder).filePath(kLockFile);
  if (!QDir().mkpath(folder)) {
    *error = {StatusCode::Io, QStringLiteral("Cannot make the folder %1").arg(QDir::toNativeSeparators(folder))};
    return Outcome::Failed;
  }
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    *error = systemFailure(QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(path)));
    return Outcome::Failed;
  }
  if (!lockWhole(descriptor)) {
    if (errno != EACCES && errno != EAGAIN) {
      *error = systemFailure(QStringLiteral("Cannot lock %1").arg(QDir::toNativeSeparators(path)));
      ::close(descriptor);
      return Outcome::Failed;
    }
    LockHolder named = readHolder(descriptor);
    for (int wait = 0; wait < kNameWaits && named.host.isEmpty(); ++wait) {
      QThread::msleep(25);
      named = readHolder(descriptor);
    }
    ::close(descriptor);
    *holder =
        named.host.isEmpty() ? LockHolder{QStringLiteral("another user"), QStringLiteral("this machine"), 0, {}} : named;
    return Outcome::HeldElsewhere;
  }
  // Locks that stay on each machine of a network folder let a process here lock a
  // folder another machine holds: the name it left counts. A name of this machine
  // whose process no longer runs is a crash's, and is taken over.
  const LockHolder before = readHolder(descriptor);
  if (!before.host.isEmpty() && before.barsThisProcess()) {
    ::close(descriptor);
    *holder = before;
    return Outcome::HeldElsewhere;
  }
  if (!writeHolder(descriptor, LockHolder::self())) {
    *error = systemFailure(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path)));
    ::close(descriptor);
    return Outcome::Failed;
  }
  descriptor_ = descriptor;
  folder_ = folder;
  return Outcome::Held;
}

void FolderHold::release(bool removeFolder) {
  if (descriptor_ < 0) return;
  // Should the name stay, the lock goes with the descriptor all the same, and a name
  // of this machine whose process has ended is taken over by the next holder here.
  const bool unnamed = ::ftruncate(descriptor_, 0) == 0;
  Q_UNUSED(unnamed);
  // Removed while still held, so that no other process takes a folder going away.
  if (removeFolder) QDir(folder_).removeRecursively();
  ::close(descriptor_);
  descriptor_ = -1;
  folder_.clear();
}

QString FolderHold::sessionFolder(const QString& folder) {
  const LockHolder& self = LockHolder::self();
  return QDir(folder).filePath(QStringLiteral("session-%1-%2").arg(machinePart(self.host)).arg(self.pid));
}

QStringList FolderHold::removeDeadSessions(const QString& folder) {
  QStringList removed;
  const LockHolder& self = LockHolder::self();
  const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& entry : entries) {
    const QRegularExpressionMatch match = sessionName().match(entry);
    if (!match.hasMatch() || match.captured(1) != machinePart(self.host)) continue;
    const qint64 pid = match.captured(2).toLongLong();
    if (pid == self.pid || processIsRunning(pid)) continue;
    const QString path = QDir(folder).filePath(entry);
    // A process number used again since: the lock says whether the folder is held.
    const int descriptor = ::open(QFile::encodeName(QDir(path).filePath(kLockFile)).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor >= 0 && !lockWhole(descriptor)) {
      ::close(descriptor);
      continue;
    }
    if (QDir(path).removeRecursively()) removed << entry;
    if (descriptor >= 0) ::close(descriptor);
  }
  return removed;
}

}  // namespace host
