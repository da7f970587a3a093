#pragma once
// `quennet init DIR --from BACKUP`: makes the new catalogue folder DIR from a backup
// (the folder or .zip file that `quennet backup` made), checking it against its
// manifest first. Returns the exit status: 0 restored, 1 refused or failed (nothing
// is left in DIR then).

#include "app/command.h"

int runInitFromBackup(const CommandCall& call);
