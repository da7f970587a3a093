#pragma once
// `quennet repair-rights TARGET`: closes the rights of a server catalogue made before
// its tables belonged to an owner role. Its schema, tables and functions go to the
// NOLOGIN role "<schema>_owner" (made when missing), the team role it names keeps
// the reading and writing of records only, and triggers, rules and policies that
// members attached to its tables are dropped. Run by the catalogue's maker (a role
// with CREATEROLE that owns the catalogue or is a member of the team that did).
// Returns the exit status; the summary goes to the call's out, failures to its err.

#include "app/command.h"

// The repair-rights entry's handler (commandtable.h).
int runRepairRights(const CommandCall& call);
