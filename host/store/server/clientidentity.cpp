/*
 * Packs a user and a machine name into one application name and reads them back, so that the
 * holder of a lock can be named in a message.
 */
#include "host/store/server/clientidentity.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <QUrl>

namespace host::server {

namespace {

const QString kPrefix = QStringLiteral("quennet ");
// PostgreSQL keeps at most 63 bytes of an application name in a standard build.
constexpr int kApplicationNameBytes = 63;

QString systemUser() {
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return value;
  }
  if (const passwd* entry = getpwuid(getuid())) return QString::fromLocal8Bit(entry->pw_name);
  return QStringLiteral("unknown");
}

// Encoding leaves plain ASCII, so characters equal bytes, and turns @ into %40, so the first @
// divides user from machine.
QString encoded(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

}  // namespace

ClientIdentity ClientIdentity::self() { return {systemUser(), QSysInfo::machineHostName()}; }

QString ClientIdentity::applicationName() const {
  QString name = kPrefix + encoded(user) + QLatin1Char('@') + encoded(machine);
  if (name.size() > kApplicationNameBytes) {
    name.truncate(kApplicationNameBytes);
    // A cut percent sign would decode as a stray character.
    const qsizetype percent = name.lastIndexOf(QLatin1Char('%'));
    // With 63 characters, a percent sign at index 60 still has both its digits, while one at 61 or
    // 62 has lost some.
    if (percent >= name.size() - 2) name.truncate(percent);
  }
  return name;
}

bool ClientIdentity::fromApplicationName(const QString& text, ClientIdentity* identity) {
  if (!text.startsWith(kPrefix)) return false;
  const QString rest = text.mid(kPrefix.size());
  const qsizetype at = rest.indexOf(QLatin1Char('@'));
  // Also refuses a name whose user part was so long that truncation took the @.
  if (at <= 0) return false;
  identity->user = QUrl::fromPercentEncoding(rest.left(at).toLatin1());
  identity->machine = QUrl::fromPercentEncoding(rest.mid(at + 1).toLatin1());
  return true;
}

QString ClientIdentity::lockedMessage() const {
  return QStringLiteral("Record is locked by %1 on %2").arg(user, machine);
}

}  // namespace host::server
