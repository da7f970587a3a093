#pragma once
// What the executable checks before it runs KICKOFF or a script, so that a damaged
// catalogue is never taken for an empty one:
// - A working folder that does not exist, or holds none of the catalogue's tables, is
//   no catalogue: one box says so and how to make one ("quennet init DIR"), and
//   nothing else is checked.
// - Every table that `quennet init` makes (the eight catalogue tables and the five
//   work-table templates) that is missing, unreadable or damaged is reported in a box
//   titled "ERROR", one for each table (host/tables/tablehealth.h).
// - A catalogue folder on a network file system gets one box titled "WARNING" that
//   says the folder store is safe there on one machine only and how to move the
//   catalogue to a server; a table that stays in WAL mode there gets a box titled
//   "ERROR" (app/networkfolder.h).
// - The private folder is claimed for this session (host/tables/privatefolderclaim.h):
//   held by another running session, the session gets one of its own, said on the
//   status line; where it cannot, a box titled "ERROR" names the holder and how to go
//   on, and nothing else is checked (PrivateFolderInUse). releasePrivateFolder() ends
//   the claim when the session ends.
// - The private folder: the work tables it lacks are made from their templates, as
//   WORKPREP would, without its texts and boxes; one that cannot be made is reported.
// Boxes go to the message sink installed; each failure is also written to err when
// one is given (the headless runs), one line each. waitForFullChecks: the headless
// runs wait for every table's full check, so that a damaged catalogue ends them with
// status 1; the window does not, and a verdict of damage comes as a box from its
// event loop (TableHealth::checkInBackground).

#include <QTextStream>

enum class StartUpCheck { Ready, Damaged, NoCatalogue, PrivateFolderInUse };

// True when the session cannot go on: no catalogue, or no private folder.
inline bool startUpStops(StartUpCheck check) {
  return check == StartUpCheck::NoCatalogue || check == StartUpCheck::PrivateFolderInUse;
}

StartUpCheck checkAtStartUp(QTextStream* err, bool waitForFullChecks = true);
