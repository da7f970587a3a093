#pragma once
// New Item pressed by several processes at once on one catalogue.

#include <QString>

namespace bench {

struct NewItemResult {
  int processes = 0;
  int taken = 0;
  int refused = 0;  // boxes the workers were shown
  bool allDistinct = false;
  double seconds = 0;
  long peakKilobytes = 0;  // the largest worker's
};

// Starts `processes` copies of this executable as workers, each pressing New Item
// `presses` times once all are ready, and checks the numbers taken.
NewItemResult measureNewItem(const QString& executable, const QString& directory, int processes, int presses);

// The worker's side (called from main when started with --new-item-worker).
int newItemWorker(const QString& directory, int index, int presses, const QString& startFile);

}  // namespace bench
