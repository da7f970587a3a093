#pragma once
// Where a table named by a module lies on disk, and whether it is one of the user's
// own scratch tables (under the private directory) or a shared one. Internal to the
// folder store.

#include <QString>

namespace host {

struct TableLocation {
  QString path;         // absolute file path (the existing file's real name when it exists)
  QString displayName;  // "TAVOMAIN.DB", ":PRIV:SRCHHITS.DB": used in messages
  bool exists = false;
  bool scratch = false;  // lies under the private directory: no fsync, no implicit record locks
};

// Resolves name through the current Session (alias, extension, case). The first name
// with ":PRIV:" clears the private folder of dead processes' leftovers
// (privatefolder.h).
TableLocation locateTable(const QString& name);

}  // namespace host
