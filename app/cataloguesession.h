#pragma once
// Points the session at a catalogue, as start-up and File > Open Catalogue... do: a
// server target (host/tables/storechoice.h) is connected to and its store serves
// every table, with forms and reports staying files of the folder the program runs
// in; a folder becomes the working folder on the folder store ("" = the current
// folder). The private folder is left as the session has it (--privdir, or the
// default one). False with the reason, the session's store unchanged then.

#include <QString>

bool useCatalogue(const QString& catalogue, QString* reason);
