#pragma once
// `quennet migrate --from SOURCE --to TARGET`: copies a catalogue from a folder to a
// PostgreSQL server, or from a server to a folder. The target must hold no catalogue
// yet; it is made as `quennet init` makes one, every table's records go in with
// their field values (IDs kept), and the record count of each table is compared
// with the source's. Onto a server all of that is one transaction, the records by
// COPY (host/store/server/catalogueload.h); into a folder the tables are built in a
// staging folder and put in place at the end. When anything fails the target is
// left without a catalogue, as it was; the source is only read. Returns the exit
// status; the summary goes to the call's out, failures to its err.

#include "app/command.h"

// The migrate entry's handler (commandtable.h).
int runMigrate(const CommandCall& call);
