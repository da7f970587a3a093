#pragma once
// The table of quennet's commands: every command (init, run, drive, ...) is one entry
// of commandTable(), in the order `quennet --help` lists them. A new command is a new
// entry in commandtable.cpp and nothing else: the parser, the help texts and the
// usage lines are made from the entries.

#include <QList>

#include "app/command.h"

// Every command, in the order of the help text.
const QList<Command>& commandTable();
// What quennet does without a command: opens its window.
const Command& windowCommand();
// The entry named name (exactly, as typed); nullptr when there is none.
const Command* findCommand(const QString& name);
