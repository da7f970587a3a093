#pragma once
// The user's private folder as the table engine first meets it in a process. A copy
// of a table, a query answer and a new table are written into temporary files beside
// their target, named for the process that writes them ("SRCHTEMP.DB.copy-PID",
// "SRCHTMP2.DB.answer-PID", "NAME.DB.new-PID", with their -journal, -wal and -shm),
// and renamed into place when whole. A process killed part-way leaves them behind, at
// up to the size of the main table each; the first use of the private folder in a
// process removes those of processes that no longer run. Files of running processes,
// this one included, are left alone. Internal to the folder store.

#include <QString>
#include <QStringList>

namespace host {

// Removes the leftovers of dead processes from folder the first time it is called
// for that folder in this process; later calls do nothing.
void openPrivateFolder(const QString& folder);

// Removes the leftovers of dead processes from folder now; returns the file names
// removed.
QStringList removeLeftovers(const QString& folder);

// The suffix of a temporary file this process writes beside target: ".copy-PID".
QString temporarySuffix(const QString& kind);

}  // namespace host
