#pragma once
// ImportRowChecker: turns one row of an imported file into the values a new record
// would get, checked as a post of the record form is checked: each value must fit
// its field (text no longer than the field takes, whole numbers in the field's
// range), and take what the form's field takes (no NUL; no line break in a field
// shown on one line, nor in a detail value: a list entry), the date must name a day that exists (importdate.h), and
// each detail value (a column's text split at ";", blanks around each value dropped, empty ones left out) must fit its
// detail field; one that does not, but holds values that would each fit between commas, is refused with the hint to
// write ";" between them. A value given by its name in the lookup list (a manufacturer's "Dow Corning") is taken as
// the list's value ("DC"), and a value of a list that keeps its values in upper case is upper-cased. A blank ID is
// allowed: the record takes a number from the counter. A text guarded against spreadsheet formulas by an apostrophe is
// read without it (formulaguard.h).
//
// Every fault of a row is reported, each with its column (from 1; 0 for the row as
// a whole) and reason, not just the first.

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include "host/store/tablestructure.h"
#include "host/transfer/cataloguelayout.h"
#include "host/transfer/columnmap.h"
#include "host/transfer/importwords.h"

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
  void setDateOrder(DateOrder order, const DateOrderWords& words) {
    dateOrder_ = order;
    dateWords_ = words;
  }
  // Values as written, with no apostrophe to take off (a load file: its export
  // guards no formula).
  void keepApostrophes() { unguard_ = false; }
  // The list's values of the detail column by their names, each name case-folded.
  void setNamedValues(int detail, QHash<QString, QString> codes) { namedValues_[detail] = std::move(codes); }

 private:
  // Why the text field refuses text as the record form would ("" when it takes it):
  // NUL always, a line break in a field the form shows on one line.
  QString entryRefusal(int field, const QString& text) const;
  void checkDate(const QStringList& values, ImportRow* row, QList<RowProblem>* problems) const;
  void checkDetail(int column, int detail, const QString& text, ImportRow* row, QList<RowProblem>* problems) const;

  TableStructure main_;
  QList<TableStructure> details_;
  QList<int> detailFields_;  // the value field's index in each detail structure
  CatalogueLayout layout_;
  ColumnMap columns_;
  int month_ = -1, day_ = -1, year_ = -1;  // date-part fields of the main table
  DateOrder dateOrder_ = DateOrder::MonthDay;
  DateOrderWords dateWords_;
  QHash<int, QHash<QString, QString>> namedValues_;
  bool unguard_ = true;
};

}  // namespace host
