#pragma once
// Reads a query text into table images (the format is described in query.h).
// Internal to host/qbe: Query::readFromString uses it; qbetranslator.h turns the
// result into SQL once the tables' structures are known.
//
// Reading rules:
//   - Lines end in "\n" ("\r\n" too). Blank lines separate table images; the first
//     line that is not blank says "Query", the last says "EndQuery" (any case).
//   - A line is split into cells at "|" outside double quotes (a quoted criterion
//     value may hold a bar); every image line ends with "|".
//   - An image is a header line (table name, then field names) and one or more row
//     lines whose first cell is blank and which have as many cells as the header.
//   - An image of the same table right after another continues it (the wrapping of
//     a wide table), unless it repeats one of its fields: then it is a second image
//     of that table (a self-join). A continuation has the same number of rows.
//   - A cell is read as: optional marks, separated by blanks, "Check" (any case) and
//     one example element "_name", then the criterion (criterion.h), whose syntax is
//     checked here.

#include <QList>
#include <QString>
#include <QStringList>

#include "host/status.h"

namespace host::qbe {

struct QbeCell {
  bool check = false;
  QString example;    // "_join1"; empty when none
  QString criterion;  // empty when none
  int line = 0;       // where the cell stands, for messages
};

struct QbeTableImage {
  QString tableName;           // as written (":PRIV:SRCHTEMP.DB")
  int line = 0;                // line of its (first) header, from 1
  QStringList fields;          // as written, in image order
  QList<int> fieldLines;       // line of the header that names each field
  QList<QList<QbeCell>> rows;  // rows[r][f], f in the order of fields
};

struct QbeQuery {
  QList<QbeTableImage> images;
};

// False with a Syntax status ("line 7: ...") when the text does not parse.
bool parseQuery(const QString& text, QbeQuery* out, Status* error);

// A table name as an identity: ":PRIV:" or nothing, then the canonical file name;
// two names that reach the same table give the same identity.
QString tableIdentity(const QString& name);

}  // namespace host::qbe
