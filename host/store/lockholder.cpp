#include "host/store/lockholder.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <cerrno>

namespace host {

namespace {

QString userName() {
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return value;
  }
  if (const passwd* entry = getpwuid(getuid())) return QString::fromLocal8Bit(entry->pw_name);
  return QStringLiteral("unknown");
}

}  // namespace

const LockHolder& LockHolder::self() {
  static const LockHolder holder{userName(), QSysInfo::machineHostName(), QCoreApplication::applicationPid(), {}};
  return holder;
}

QString LockHolder::lockedMessage() const {
  const QString message = QStringLiteral("Record is locked by %1 on %2").arg(user, host);
  if (!since.isValid()) return message;
  const QDateTime local = since.toLocalTime();
  const QString format =
      local.date() == QDate::currentDate() ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm");
  return message + QStringLiteral(" since ") + local.toString(format);
}

bool LockHolder::barsThisProcess() const {
  const LockHolder& me = self();
  if (host != me.host) return true;
  return pid != me.pid && processIsRunning(pid);
}

bool processIsRunning(qint64 pid) {
  // To kill, zero and negative numbers mean process groups, not one process.
  if (pid <= 0) return false;
  // Signal 0 only tests for existence; EPERM means the process exists but belongs to another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace host
