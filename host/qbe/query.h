#pragma once
// A query-by-example query: a text "Query" ... "EndQuery" of table images, read into
// a query and run into a named answer table.
//
// Table image: a header line "TABLE | Field | Field |" followed by lines of cells
// "      | cell | cell |" (the first cell, under the table name, is blank). A table
// that is wider than a line is wrapped: several images of the same table, one after
// the other, each with its own header and the same number of rows, continue the same
// rows. A cell holds, separated by blanks: "Check" (the field goes into the answer),
// an example element "_name" (ties fields of several images: equal values), and a
// criterion (criterion.h). Several tables in one query are joined by their example
// elements.
//
// The answer table holds the checked fields, in the order they first appear, with
// their source types; each distinct combination once, sorted by the fields. The
// answer replaces the target only after every input has been read, so a query may
// name its own answer table as an input.
//
// Rows of one image that no example element ties together are alternatives (their
// answers are joined); an image of the same table that repeats a field of the one
// before it is a second image of that table, not a continuation. The reading rules
// in full stand in qbeparser.h, the meaning of the images in qbetranslator.h.
//
// Failures and their codes: Syntax (the text does not read, or checks no field),
// NotFound (a table or field that does not exist), InvalidValue (a criterion that
// does not fit its field's type), Io (an input cannot be read or the answer cannot
// be written), WrongMode (no text has been read).

#include <QString>
#include <memory>

#include "host/status.h"

namespace host {

class QueryData;

class Query {
 public:
  Query();
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Parses the text. False with a Syntax status (line and reason) when it does not
  // parse; tables and fields are checked when the query runs.
  bool readFromString(const QString& text);
  // Runs the query read last into answerTable (":PRIV:" allowed). False when nothing
  // was read, a table or field is missing, a criterion does not fit, or the answer
  // cannot be written; then the answer table is unchanged.
  bool executeQBE(const QString& answerTable);

  Status lastError() const;
  QString errorText() const { return lastError().message(); }

 private:
  std::unique_ptr<QueryData> data_;
};

}  // namespace host
