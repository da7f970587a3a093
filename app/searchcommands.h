#pragma once
// `quennet searches` (the saved searches the user sees: the team's and the user's
// own) and `quennet log` (the search log, newest first, or written to a CSV or XLSX
// file with --out). Both print tab-separated columns under a header row; times are
// UTC as the catalogue keeps them.

#include "app/command.h"

int runSearchesCommand(const CommandCall& call);
int runLogCommand(const CommandCall& call);
