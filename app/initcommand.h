#pragma once
// `quennet init DIR [--demo N]`: makes a new working directory with every catalogue
// table, the work-table templates, the counter at 1, the seeded lookup lists and the
// report template; with --demo, N fictional documents as well. Refuses a folder that
// already holds a catalogue. The catalogue is built in a staging folder and put in
// place at the end (initstaging.h), so an init that fails or is killed leaves none
// in DIR. Returns the process exit code; progress and errors go to err, the final
// "where" line to out.

#include <QDir>
#include <QStringList>
#include <QTextStream>

#include "app/command.h"

// The init entry's handler (commandtable.h).
int runInit(const CommandCall& call);
// Parses arguments, everything after "init" ("DIR", "--demo", "1000"), as the command
// line does and runs init in this process.
int runInitCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
// The first file in directory that belongs to a catalogue (a catalogue table or a
// work-table template, names matched without regard to case); "" when none.
QString catalogueFileIn(const QDir& directory);
// Copies the report template into directory unless target (the folder the catalogue
// is for) holds a report of that name already. False with the reason.
bool copyReportTemplate(const QDir& directory, const QDir& target, QString* error);
