#pragma once
// New Item pressed by several processes at once on one catalogue.

#include <QString>

#include "bench/benchcatalogue.h"

namespace bench {

struct NewItemResult {
  int processes = 0;
  int taken = 0;    // presses that showed a new record, by the numbers the workers saw
  int refused = 0;  // presses that showed a box instead
  int shared = 0;   // numbers seen by more than one press
  int lost = 0;     // numbers seen that the table does not hold
  int unseen = 0;   // records added that no press showed
  QString boxes;    // the texts of the boxes shown, with how often
  double seconds = 0;
  double counterSeconds = 0;  // one counter transaction (median), in the same run
  long peakKilobytes = 0;     // the largest worker's
};

// Starts `processes` copies of this executable as workers, each pressing New Item
// `presses` times once all are ready, and checks each number taken: that no two
// presses showed the same number and that every number shown, and no other, was
// added to the main table. Before the workers start, times one transaction on the
// counter (lock, read, advance, unlock) in this process, the measure of what one
// number costs on this machine as it is.
NewItemResult measureNewItem(const QString& executable, const Catalogue& catalogue, int processes, int presses);

// The worker's side (called from main when started with --new-item-worker).
int newItemWorker(const Catalogue& catalogue, int index, int presses, const QString& startFile);

}  // namespace bench
