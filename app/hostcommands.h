#pragma once
// What each form of the command line does once it is parsed (commandline.h). Each
// returns the process's exit code. All but runInit need a QApplication.

#include <QTextStream>

#include "app/commandline.h"

// Sets the working and private folders and the PDF folder for this process.
void applyFolders(const CommandLine& line);
// The host with its window: runs KICKOFF and the event loop until the user quits.
int runHost(const CommandLine& line);
// `quennet drive FILE|-`: the headless driver over a file or standard input.
int runDrive(const CommandLine& line, QTextStream& out, QTextStream& err);
// `quennet run SCRIPT`: runs one script headless, printing its boxes and status texts.
int runScriptCommand(const CommandLine& line, QTextStream& out);
