#pragma once
// The handlers of the entries find and terms of the table of commands
// (commandtable.h), which run Find Anywhere queries without a window:
//   quennet find [--workdir D] [--privdir P] [--limit N] [--format ids|csv|xlsx] [--out FILE] QUERY
//   quennet terms [--workdir D] FILE [--out FILE.csv|.xlsx]
// Exit status: 0 done (with or without hits), 2 for a query that does not parse
// (its reason and column on err) or a command line they cannot do, 3 for a catalogue
// or full-text index that cannot be read, 1 for a file that cannot be read or
// written.

#include "app/command.h"

int runFind(const CommandCall& call);
int runTerms(const CommandCall& call);
