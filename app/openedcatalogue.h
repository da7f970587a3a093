#pragma once
// How the desktop opens a catalogue in Quennet: a file manager starts `quennet FILE`
// (the desktop entry's "Exec=quennet %f") with the catalogue's main table file,
// TAVOMAIN.DB, or the catalogue's folder, maybe among the window's options
// (`quennet --privdir DIR FILE`). openedCatalogueArguments turns that word into the
// window's own `--workdir FOLDER`; every other command line comes back as it was, so
// a word that is neither a command nor a catalogue is still refused as an unknown
// command, and a --workdir given as well is refused as given twice.

#include <QStringList>

QStringList openedCatalogueArguments(const QStringList& arguments);
