#pragma once
// The version of the SQLite library the folder store runs on ("3.45.1"), for the
// window's About box.

#include <QString>

namespace host {

QString folderEngineVersion();

}  // namespace host
