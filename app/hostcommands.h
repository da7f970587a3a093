#pragma once
// The handlers of the window, run and drive entries of the table of commands
// (commandtable.h). Each returns the process's exit status and needs a QApplication.

#include <QString>

#include "app/command.h"

// Sets the working and private folders and the PDF folder for this process from
// the call's --workdir, --privdir and --print-to-pdf, those of them the command takes.
// A --workdir that names a server (a postgresql:// URI, a connection string or
// service=NAME) opens the catalogue there (host/tables/storechoice.h); false, with the
// reason told on the call's error stream (and in *failure when given), when it cannot
// be opened.
bool applyFolders(const CommandCall& call, QString* failure = nullptr);
// The host with its window: runs KICKOFF and the event loop until the user quits.
int runHost(const CommandCall& call);
// `quennet drive FILE|-`: the headless driver over a file or standard input.
int runDrive(const CommandCall& call);
// `quennet run SCRIPT`: runs one script headless, printing its boxes and status texts.
int runScriptCommand(const CommandCall& call);
