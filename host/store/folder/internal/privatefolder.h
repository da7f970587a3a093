#pragma once
// The user's private folder as the table engine first meets it in a process. Every
// whole-table operation (a copy, a query answer, a new table, a fill of an empty work
// table, the emptying of a large one) writes a temporary file beside its target,
// named for its kind and the process that writes it ("SRCHTEMP.DB.copy-PID",
// "SRCHHIT2.DB.fill-PID", with their -journal, -wal and -shm), and renames it into
// place when whole. The names come from temporarySuffix() alone, and the clean-up
// knows every TemporaryKind, so a kind cannot be made that the clean-up misses. A process killed part-way leaves them
// behind, at up to the size of the main table each; the first use of the private folder in a process removes those of
// processes that no longer run. Files of running processes, this one included, are left alone. Internal to the folder
// store.

#include <QString>
#include <QStringList>

namespace host {

// Removes the leftovers of dead processes from folder the first time it is called
// for that folder in this process; later calls do nothing.
void openPrivateFolder(const QString& folder);

// Removes the leftovers of dead processes from folder now; returns the file names
// removed.
QStringList removeLeftovers(const QString& folder);

// The kinds of temporary file that whole-table operations write beside their target.
enum class TemporaryKind { Copy, Answer, New, Fill, Empty };

// The suffix of a temporary file of kind this process writes beside target:
// ".copy-PID".
QString temporarySuffix(TemporaryKind kind);

}  // namespace host
