#pragma once
// The quennet command line, parsed by QCommandLineParser against the table of
// commands (commandtable.h):
//   quennet [--workdir DIR] [--privdir DIR] [--print-to-pdf DIR]   opens the window
//   quennet COMMAND ARGUMENTS [OPTIONS]                             runs a command
//   quennet help [COMMAND], quennet --help, quennet --version
//   quennet CATALOGUE    the window, as a file manager opens it (openedcatalogue.h)
// Options may stand before or after the command's name. A command line that cannot
// be parsed (an unknown option or command, a missing value or argument) writes the
// reason and the usage to err and gives exit status 2; help and the version go to out
// with status 0.

#include <QStringList>
#include <QTextStream>

#include "app/command.h"

// Parses arguments (without the program name), makes the application the command
// needs and runs it. argc and argv are the process's, for the application object.
// Returns the process's exit status.
int runCommandLine(const QStringList& arguments, int& argc, char** argv, QTextStream& out, QTextStream& err);

// Parses arguments (those after the command's name) against command and runs it in
// this process, with whatever application exists. Returns the exit status.
int runCommand(const Command& command, const QStringList& arguments, QTextStream& out, QTextStream& err);

// `quennet --help`: the usage, every command with its one line, the window's options.
QString usageText();
// `quennet help NAME`: the command's usage line, what it does and its options.
QString commandHelpText(const Command& command);
// "quennet init DIR [--demo N]": the command's usage, without "usage: ".
QString commandUsage(const Command& command);
