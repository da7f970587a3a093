#pragma once
// Which store the session's tables live on, chosen from what the user names as the
// catalogue: a folder (the folder store, the default) or a PostgreSQL server (a libpq
// connection string, a postgresql:// URI or "service=NAME": the server store,
// host/store/server). The catalogue lives in the server's schema "quennet", or the one
// QUENNET_SCHEMA names; each user's ":PRIV:" tables in a schema of the user's own
// (named for the user's role, or as QUENNET_PRIVATE_SCHEMA names it: tests give each
// process one).
// A password is refused in the target, as everywhere: libpq's own sources give it.

#include <QString>
#include <memory>

#include "host/status.h"
#include "host/store/store.h"

namespace host {

// True when catalogue names a server rather than a folder.
bool isServerCatalogue(const QString& catalogue);
// Connects to the server catalogue and makes its store serve every table from now on.
// False with the reason (no server, no catalogue there, a password in the target).
bool openServerCatalogue(const QString& catalogue, Status* error);
// The schema a server catalogue lives in: "quennet", or the one QUENNET_SCHEMA names.
QString serverSchema();
// The folder store serves every table made from now on again.
void useFolderStore();
// True while the session's tables live on a server; serverCatalogue() names it.
bool sessionOnServer();
QString serverCatalogue();
// What opening the server catalogue found that the user is told once on the status
// line (team members may alter its tables, and the command that repairs it); empty
// for none, and on a folder.
QString serverCatalogueWarning();
// The session's catalogue as a user names it, which tells any two catalogues apart:
// its folder (native separators; the current folder when none is set), or on a
// server its target and schema ("host=db dbname=cases, schema quennet").
QString sessionCatalogue();
// A bulk writer of the session's store (store.h: StoreTableWriter); the caller owns it.
std::unique_ptr<StoreTableWriter> newTableWriter();

}  // namespace host
