#pragma once
// Seeded random documents and Find Anywhere queries for the differential test of the
// full-text index: words with accents typed two ways, ß, a ligature, Greek, hyphens,
// slashes and apostrophes, list entries, dates of every form the search form reads,
// and queries with every connector, scope, wildcard and range, odd characters
// between them, and phrases and proximities taken from the documents so that they
// find something.

#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include "host/fulltext/documenttext.h"

namespace host::testing {

// One document as written to the catalogue.
struct GeneratedDocument {
  qint64 id = 0;
  int month = 0, day = 0, year = 0;            // as stored; 0 is not given
  QMap<QString, QString> fields;               // main-table field -> text
  QStringList manufacturers, keywords, names;  // entries, in the order written
};

struct ListedManufacturer {
  QString code, name;
};
// The manufacturer list the documents' codes are looked up in (one code is not in it).
const QList<ListedManufacturer>& generatedManufacturerList();

GeneratedDocument randomDocument(QRandomGenerator& random, qint64 id);

// The document as the index reads it: the main fields (joined one a line where
// several feed one index field), each manufacturer's code with its name from the
// list, the lists one entry a line, the date as the search form reads it.
host::fulltext::DocumentText documentText(const GeneratedDocument& document);

// A query text; most parse, a few are faulty on purpose.
QString randomQuery(QRandomGenerator& random, const QList<GeneratedDocument>& documents);

}  // namespace host::testing
