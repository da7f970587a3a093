#pragma once
// `quennet migrate --from SOURCE --to TARGET`: copies a catalogue from a folder to a
// PostgreSQL server, or from a server to a folder. The target must hold no catalogue
// yet; it is made as `quennet init` makes one, then every table's records go in with
// their field values (IDs kept) through the target store's bulk writer, and the
// record count of each table is compared with the source's. When anything fails the
// target is left without a catalogue, as it was; the source is only read. Returns
// the exit status; the summary goes to the call's out, failures to its err.

#include "app/command.h"

// The migrate entry's handler (commandtable.h).
int runMigrate(const CommandCall& call);
