#pragma once
// The reason a file of an export or a backup could not be written, as the user can
// act on it: a full disk is "The disk holding FOLDER is full" (the folder of the
// file), whatever the library that wrote said ("Unknown error", "Zip generic
// error"); else the system's own reason where the library gave none.

#include <QString>

namespace host {

// Called right after the failure, while errno still holds the system's reason;
// reported is what the writer said ("" when nothing).
QString writeFailureReason(const QString& path, const QString& reported);

}  // namespace host
