#include "host/store/folder/engineversion.h"

#include <sqlite3.h>

namespace host {

QString folderEngineVersion() { return QString::fromLatin1(sqlite3_libversion()); }

}  // namespace host
