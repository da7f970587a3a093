#pragma once
// The handlers of the entries export, import and backup of the table of commands
// (commandtable.h), which move a catalogue's data in and out:
//   quennet export OUT [--workdir D] [--privdir P] [--ids-from-hits] [--format csv|xlsx]
//   quennet import FILE.csv [--workdir D] [--dry-run] [--map FILE] [--skip-bad] [--add-to-lists]
//   quennet backup DEST [--workdir D]
// Each returns the exit status: 0 done, 1 refused or failed (the reason on err; for
// import the report on out), 2 for a command line it cannot do. Progress of more
// than 10 000 rows goes to err.

#include "app/command.h"

int runExport(const CommandCall& call);
int runImport(const CommandCall& call);
int runBackup(const CommandCall& call);
