#pragma once
// The version of the PostgreSQL client library (libpq) the server store runs on
// ("16.2"), for the window's About box.

#include <QString>

namespace host::server {

QString clientLibraryVersion();

}  // namespace host::server
