#pragma once
// The whole-table work inside the search steps, behind one interface so that the
// steps can also run on the record-by-record implementation that the tests compare
// with and the benchmark times beside this one.
//
// The steps (daterange.h, criteriaquery.h, detailpass.h) decide what to do, show
// every text and box and choose the next step; a TableWork only moves records
// between tables. What each call leaves in its target is the contract, whichever
// implementation runs: the same records, in the same record order.
//
// A document's date, as the "Dates" step reads it from the stored DATEYEAR, DATEMON
// and DATEDAY: none when the year is blank or not above 0; 1 January of the year
// when the month is blank or not above 0; otherwise month/day/year, a day that is
// blank or not above 0 read as 1. Years 1..99 stand for 1901..1999, years of three
// or four digits as they stand, longer years make no date. Parts that name no day
// of the calendar (month 13, 31 February, 29 February 1900) leave the document
// undated.

#include <QDate>
#include <QString>
#include <QStringList>

#include "search/stepfailure.h"

namespace search {

struct DetailPass;

// Each call returns false with *failure set (stepfailure.h: which table, reading or
// writing, and why) when a table it needs cannot be used; records a table refuses
// for their values alone are left out and are no failure.
class TableWork {
 public:
  virtual ~TableWork() = default;
  // Deletes every record of the table. Reading fails when it cannot be opened.
  virtual bool empty(const QString& tableName, StepFailure* failure) = 0;
  // Appends to the candidate table, in the main table's record order, every
  // document dated within first..last (both included); *copied says how many.
  virtual bool copyDatedDocuments(const QDate& first, const QDate& last, qint64* copied, StepFailure* failure) = 0;
  // Replaces the hit table's records by the ID of every record of sourceTable, in
  // sourceTable's record order.
  virtual bool fillHitTable(const QString& sourceTable, StepFailure* failure) = 0;
  // Appends to the pass table one ID per match: for each value in turn, each hit in
  // the hit table's record order, each of the hit's entries in the pass's detail
  // table (in its record order) that matches the value; *posted says how many.
  virtual bool collectMatches(const DetailPass& pass, const QStringList& values, qint64* posted,
                              StepFailure* failure) = 0;
};

// The work the steps use: the product's own unless useTableWork replaced it.
TableWork& tableWork();
// Makes the steps use work (not owned; it must outlive its use); nullptr restores
// the product's own.
void useTableWork(TableWork* work);

}  // namespace search
