#pragma once
// Claiming the session's private folder: the work tables of ":PRIV:" are one
// session's at a time, so that no search reads another's candidates, hits or counts.
// A session is a window, a `quennet drive` or `run`, an `export --ids-from-hits`.
//
// At start-up, before any work table is opened, the session holds its private folder
// (host/store/folderhold.h) and, on a server, its private schema too
// (host/store/server/privateschemahold.h). A session that finds either held by
// another running session works in a private folder of its own inside the given one
// (and a private schema of its own beside the given one) for as long as it runs; they
// are removed when it ends, and those of a session that was killed by the next
// session's start. The notice says so once. Where a folder or schema of its own
// cannot be made, or the session needs the contents of the given one
// (needsGivenFolder: the hits of the last search), it is refused with the holder and
// how to go on. A private folder that cannot be held at all (a folder that cannot be
// written) is left to the work-table set-up, which says what is wrong.

#include <QString>

namespace host {

struct PrivateFolderClaim {
  enum class Outcome { Given, OwnFolder, Refused };
  Outcome outcome = Outcome::Given;
  // OwnFolder: what the status line says once. Refused: the refusal.
  QString text;
};

// Claims the private folder Session::current() names (and the server store's private
// schema while the session is on a server). OwnFolder points the session at the
// folder (and schema) of its own.
PrivateFolderClaim claimPrivateFolder(bool needsGivenFolder = false);
// Ends the claim: a folder and schema of the session's own are removed, a given one
// is freed. The session's tables are not used afterwards.
void releasePrivateFolder();

}  // namespace host
