#pragma once
// The search run driven through the real FINDER handler, for one mix of criteria.

#include <QList>

#include "bench/limits.h"

namespace bench {

// Opens FINDER (once per catalogue), types the mix's criteria, pushes Run Search and
// returns the IDs the hit table holds afterwards.
QList<qint64> runSearch(const SearchMix& mix);
// Closes FINDER.
void closeFinder();

}  // namespace bench
