#pragma once
// ImportRowChecker: turns one row of an imported file into the values a new record
// would get, checked as a post of the record form is checked: each value must fit
// its field (text no longer than the field takes, whole numbers in the field's
// range), and take what the form's field takes (no NUL; no line break in a field
// shown on one line, nor in a detail value: a list entry), the date must name a day that exists (importdate.h), and
// each detail value (a column's text split at ";", blanks around each value dropped, empty ones left out) must fit its
// detail field. A blank ID is allowed: the record takes a number from the counter. A text guarded against spreadsheet
// formulas by an apostrophe is read without it (formulaguard.h).
//
// Every fault of a row is reported, each with its column (from 1; 0 for the row as
// a whole) and reason, not just the first.

#include <QList>
#include <QStringList>
#include <QVariantList>

#include "host/store/tablestructure.h"
#include "host/transfer/cataloguelayout.h"
#include "host/transfer/columnmap.h"

namespace host {

struct ImportRow {
  QVariantList fields;         // as stored: null for blank (a blank ID: to be numbered)
  QList<QStringList> details;  // per detail column of the layout
};

struct RowProblem {
  int column = 0;
  QString reason;
};

class ImportRowChecker {
 public:
  // details: the structure of each detail table of the layout, in order.
  ImportRowChecker(TableStructure main, QList<TableStructure> details, CatalogueLayout layout, ColumnMap columns);

  // True when the row can be imported; *row holds its values either way (as far as
  // they could be read).
  bool check(const QStringList& values, ImportRow* row, QList<RowProblem>* problems) const;

  const TableStructure& mainStructure() const { return main_; }

 private:
  // Why the text field refuses text as the record form would ("" when it takes it):
  // NUL always, a line break in a field the form shows on one line.
  QString entryRefusal(int field, const QString& text) const;
  void checkDate(const QStringList& values, ImportRow* row, QList<RowProblem>* problems) const;

  TableStructure main_;
  QList<TableStructure> details_;
  QList<int> detailFields_;  // the value field's index in each detail structure
  CatalogueLayout layout_;
  ColumnMap columns_;
  int month_ = -1, day_ = -1, year_ = -1;  // date-part fields of the main table
};

}  // namespace host
