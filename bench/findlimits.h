#pragma once
// The limit of each Find Anywhere query (findqueries.h) on one store: the query's
// hand-written statement run on a connection of the bench's own, its count and its
// first ranked rows. The folder's index file is opened read-only beside the session's
// own connection; the server's index table is read in the catalogue's schema.

#include <QList>
#include <QString>
#include <memory>

#include "bench/benchcatalogue.h"
#include "bench/findqueries.h"

namespace bench {

class FindLimit {
 public:
  virtual ~FindLimit() = default;
  // The documents the query's statement finds; throws when it fails.
  virtual qint64 count(const FindQuery& query) = 0;
  // Its first rows by rank (ties by ID).
  virtual QList<qint64> ranked(const FindQuery& query, int rows) = 0;
  // The bytes of the index and of the tables it covers.
  virtual void sizes(qint64* index, qint64* covered) = 0;

  static std::unique_ptr<FindLimit> on(const Catalogue& catalogue);
};

}  // namespace bench
