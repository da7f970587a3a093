#pragma once
// The result list (Edit > Show as List) on the record form: opening it, scrolling
// it from top to bottom by its scroll bar and by Page Down, sorting it by columns
// of the main table and of a detail table, and opening it on a Find's hits.

#include <QList>
#include <QString>

#include "bench/timing.h"

namespace bench {

// Runs in a process of its own (this executable started with --result-list-worker),
// so its peak memory is the list's and the form's alone.
QList<Sample> measureResultListInOwnProcess(const QString& executable, const QString& directory, int runs);

// The worker's side (called from main).
int resultListWorker(const QString& directory, int runs);

}  // namespace bench
