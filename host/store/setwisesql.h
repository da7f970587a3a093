#pragma once
// SQL text that the set-wise operations of every store share (host/tables/table.h
// gives their rules): plain SQL over columns the caller names, quoted as its store
// quotes them. Values are bound, never written into the text.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "host/store/tablestructure.h"

namespace host {

// " AND column IS NOT NULL" for each key field of target's unique key, as the source
// names the values it inserts into them (sourceColumns, by position): a blank under a
// unique key is left out, as a cursor's post would be refused.
QString keyNotBlank(const TableStructure& target, const QStringList& sourceColumns);
// The record's date as the number yyyymmdd, or NULL, from its stored year, month and
// day columns, by the date rules of Table::appendDatedWithin.
QString recordDateNumber(const QString& year, const QString& month, const QString& day);
qint64 dateNumber(const QDate& date);
// A cheap condition that spares the date rule most records outside first..last: the
// stored year lies within the range's years (or, read as 1901..1999, 1900 below them),
// with bounds a year wider so that no record the rule takes in is left out. Four "?",
// bound to storedYearBounds(first, last).
QString storedYearWithin(const QString& year);
QVariantList storedYearBounds(const QDate& first, const QDate& last);

}  // namespace host
