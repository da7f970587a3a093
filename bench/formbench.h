#pragma once
// The record form on a catalogue: open, jumps, end, one record with its details,
// Find applying a filter of many IDs, Reset.

#include <QList>

#include "bench/timing.h"

namespace bench {

// Runs each measurement `runs` times on the catalogue the session points at.
QList<Sample> measureRecordForm(int runs, int filterIds);

}  // namespace bench
