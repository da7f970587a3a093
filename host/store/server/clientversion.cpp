#include "host/store/server/clientversion.h"

#include <libpq-fe.h>

namespace host::server {

QString clientLibraryVersion() {
  // From release 10 on the number is major * 10000 + minor.
  const int version = PQlibVersion();
  if (version >= 100000) return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 100);
  return QStringLiteral("%1.%2.%3").arg(version / 10000).arg(version / 100 % 100).arg(version % 100);
}

}  // namespace host::server
