#pragma once
// The one-statement limit of each search mix on a server catalogue: one hand-written
// PostgreSQL statement on the server's own tables that computes the same set of
// document IDs and writes them into a table of the bench's private schema
// (CREATE TABLE ... AS SELECT), as the search writes its hit table there.

#include <QList>
#include <QString>

#include "bench/benchcatalogue.h"
#include "bench/limits.h"

namespace bench {

// Runs the mix's statement on the catalogue's schema; throws when it fails. The
// connection is the bench's own, opened on first use and kept.
void runServerLimit(const Catalogue& catalogue, const SearchMix& mix);
// The IDs the last runServerLimit wrote, sorted (read outside the timing).
QList<qint64> serverLimitIds(const Catalogue& catalogue);

}  // namespace bench
