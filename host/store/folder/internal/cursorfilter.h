#pragma once
// A cursor's filter (setGenFilter) as one SQL condition over its records table,
// with bound parameters; criterion texts never become SQL text.
//
// A criterion that is nothing but a long list of literal alternatives ("12 OR 57 OR
// ... " with thousands of IDs) goes into a TEMP table of the cursor's connection and
// becomes "field IN (SELECT v FROM temp...)": one indexed probe per record instead
// of an expression with one term per value. Everything else is translated by the
// QBE criterion translator.
//
// A list of plain decimal numbers on a number field (what a search result turns
// into) is read by a direct scan of the text, and the sorted set of its values is
// kept for the last such text in the process: the record form hands the same
// filter to three cursors in a row. A cursor whose table is keyed by that field can
// then build its record-number map from the set. Internal to the folder store.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/storecursor.h"
#include "host/store/tablestructure.h"

namespace host {

class CursorFilter {
 public:
  // Builds the condition for filter. On failure (unknown field, a criterion that
  // does not parse or fit the field's type) returns false and creates nothing.
  static bool build(Database& db, const TableStructure& structure, const GenFilter& filter, CursorFilter* out,
                    Status* error);

  // Drops the TEMP tables of this filter from db (the connection that built it).
  void drop(Database& db);

  bool isEmpty() const { return condition_.isEmpty(); }
  // "(cond1) AND (cond2)"; empty for no filter.
  const QString& condition() const { return condition_; }
  const QVariantList& parameters() const { return parameters_; }
  // When the whole filter is one list of numbers on the first field: its values,
  // sorted and distinct. Null otherwise.
  const std::shared_ptr<const std::vector<qint64>>& firstFieldSet() const { return firstFieldSet_; }

 private:
  std::shared_ptr<const std::vector<qint64>> firstFieldSet_;
  QString condition_;
  QVariantList parameters_;
  QStringList tempTables_;
};

}  // namespace host
