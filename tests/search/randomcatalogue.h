#pragma once
// Seeded random catalogues and criteria for the differential test of the search
// run: dates that name no day (month 13, 31 February, day 0, a year alone), lower
// case, characters the query language reads (commas, "..", quotes, "|", "Check"),
// accents typed two ways, duplicate detail entries and entries of no document.

#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include "tests/search/searchfixture.h"

namespace testing_search {

// Writes `count` random documents with IDs from firstId, and their detail entries
// (details first, so a document that can be read has its entries), into the
// catalogue whose table names start with prefix ("" for the session's working
// directory). False when a write fails.
bool addRandomDocuments(QRandomGenerator& random, qint32 firstId, int count, const QString& prefix = {});
// Replaces the four catalogue tables of the working directory (on the server: of the
// session's catalogue) by new ones that hold `count` random documents.
bool makeRandomCatalogue(QRandomGenerator& random, qint32 firstId, int count);

// Creates every catalogue table in directory (the session's working directory must
// point there first).
bool createCatalogueTables();
// Creates the user's work tables in the session's private directory.
bool createWorkTables();

// Random criteria: every kind appears in some runs, several values per kind.
Criteria randomCriteria(QRandomGenerator& random);

}  // namespace testing_search
