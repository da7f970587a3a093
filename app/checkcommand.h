#pragma once
// The handler of the entry check of the table of commands (commandtable.h):
//   quennet check [--workdir D]
// Reads every document of the catalogue, on either store, and lists by ID each one
// whose stored date cannot exist (host/store/recordrules.h: impossibleDate), with
// why. It changes nothing. Exit status: 0 when every date can exist, 1 when any
// cannot, 2 for a command line it cannot do, 3 when the catalogue could not be read
// (the reason on err).

#include "app/command.h"

int runCheck(const CommandCall& call);
