#pragma once
// A run of locates on one number field of a table, as a detail pass makes them: for
// each hit in ascending ID order, locate the hit's first entry, then locateNext
// through the rest. On the server each locate would be a round trip; once a run is
// seen (a second locate on the field, with a higher value), the cursor reads the next
// kRows records from that value upwards, in the field's order and then record order,
// in one statement, and answers the locates that fall inside them from memory.
//
// The rows answer only while the table's change count is the one they were read at
// (a write of this process or another user's notice moves it on), only for values
// they hold whole (the last value of a full window may go on past it), and only for
// the filter they were read under; otherwise the cursor locates by a statement as
// before. A window that answered few locates (hits far apart) is not followed by
// another until a few single locates have gone by, so sparse hits cost little more
// than single locates. What a locate finds is the same either way.

#include <QtGlobal>

#include "host/store/server/result.h"

namespace host::server {

class LocateRun {
 public:
  static constexpr int kRows = 2000;  // records read ahead at a time

  // Forgets the rows and the run (table, filter or structure changed).
  void clear();
  // The row (in rows()) that holds the first record with value in the field, in
  // record order; -1 when the rows cannot tell (not read for this field, value or
  // change count). *absent: the rows tell that no record has the value.
  int first(int field, qint64 value, quint64 changeCount, bool* absent) const;
  // The row after `row` when it holds the same value (row holding value in the
  // field); -1 when the value ends there (*absent then true) or the rows cannot tell.
  int next(int field, qint64 value, int row, quint64 changeCount, bool* absent) const;
  // A locate answered by a statement: true when the next locate on this field should
  // read rows ahead instead (a run has begun and the last window paid).
  bool wantsWindow(int field, qint64 value);
  // The rows read from `from` upwards (column field + 1 of result holds the field's
  // value, as the cursor's SELECT puts quennet_row first), at changeCount.
  void fill(int field, qint64 from, quint64 changeCount, Result rows);
  // A locate the rows answered.
  void answered() { ++answered_; }
  const Result& rows() const { return rows_; }

 private:
  qint64 valueAt(int row) const { return rows_.integer(row, field_ + 1); }

  Result rows_;
  bool filled_ = false;
  int field_ = -1;
  qint64 from_ = 0;
  qint64 through_ = 0;     // the highest value held whole
  bool toTheEnd_ = false;  // fewer than kRows rows: every value from from_ up is held
  quint64 changeCount_ = 0;
  int answered_ = 0;    // locates the current rows answered
  int lastField_ = -1;  // the last locate answered by a statement
  qint64 lastValue_ = 0;
  int singlesToGo_ = 0;  // statements still to go before another window
  bool judged_ = false;  // the current rows' yield has been weighed
};

}  // namespace host::server
