#pragma once
// The search run driven through the real FINDER handler, for one mix of criteria.

#include <QList>

#include "bench/limits.h"

namespace bench {

// Opens FINDER (once per catalogue), types the mix's criteria and pushes Run Search;
// returns when the run has shown its closing box. The IDs it found are in the hit
// table (hitIds()).
void runSearch(const SearchMix& mix);
QList<qint64> hitIds();
// Closes FINDER.
void closeFinder();

}  // namespace bench
