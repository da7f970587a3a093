#pragma once
// The handler of the entry reindex of the table of commands (commandtable.h):
//   quennet reindex [--workdir D]
// Builds the catalogue's full-text index whole (host/tables/fulltextsearch.h), on
// either store, with its progress on err. Exit status: 0 when built, 3 when the
// catalogue or the index could not be read or written (the reason on err).

#include "app/command.h"

int runReindex(const CommandCall& call);
