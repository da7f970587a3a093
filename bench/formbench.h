#pragma once
// The record form on a catalogue: open, jumps, end, one record with its details,
// Find applying a filter of many IDs, Reset.

#include <QList>
#include <QString>

#include "bench/benchcatalogue.h"
#include "bench/timing.h"

namespace bench {

// Runs each measurement `runs` times on the catalogue the session points at.
QList<Sample> measureRecordForm(int runs, int filterIds);

// The same measurements in a process of their own (this executable started with
// --record-form-worker), so that what earlier measurements left resident in this
// process does not count in the form's memory. The last sample is the worker's
// whole run: its time and the peak resident memory of the process.
QList<Sample> measureRecordFormInOwnProcess(const QString& executable, const Catalogue& catalogue, int runs,
                                            int filterIds);

// The worker's side: prints one line a sample (called from main).
int recordFormWorker(const Catalogue& catalogue, int runs, int filterIds);

}  // namespace bench
