/*
 * Moves records between the search's work tables through cursors. copyDatedDocuments filters the
 * main table into the candidate table, fillHitTable rebuilds the hit table from another table's
 * IDs, and collectMatches looks up each hit in a detail table and posts the matching IDs to the
 * pass table. A record the target refuses is cancelled and skipped if search::leavesRecordOut
 * accepts the refusal; another refusal is a write failure. The methods share no members: the
 * tables carry the results from step to step, and the caller's StepFailure carries the error. The
 * candidate and pass tables are added to here, so a fresh start needs empty first.
 */
#include "tests/reference/recordbyrecordwork.h"

#include "host/tables/tcursor.h"
#include "host/values/values.h"
#include "search/detailpass.h"
#include "search/searchstate.h"

namespace reference {

using search::StepFailure;
using search::TableUse;

namespace {

constexpr int kIdField = 1;  // a detail table's first field is the document's ID

// The record's date text from its stored parts; "" when it has no date.
QString recordDateText(const QVariant& year, const QVariant& month, const QVariant& day) {
  const qint64 y = host::longIntValue(year);
  if (y <= 0) return {};
  const qint64 m = host::longIntValue(month);
  // Without a month the stored day is ignored: the parts 1993, 0, 15 give 1/1/1993.
  if (m <= 0) return QStringLiteral("1/1/") + host::numberText(y);
  const qint64 d = host::longIntValue(day);
  // A missing day counts as the first, so 1993, 2, 0 gives 2/1/1993. A day past the end of its
  // month is not caught here; the caller's date conversion has to refuse the text.
  return host::numberText(m) + QLatin1Char('/') + host::numberText(d > 0 ? d : 1) + QLatin1Char('/') +
         host::numberText(y);
}

// Every match kind other than Equal is treated as containment, so a kind added to Match needs a
// branch here.
bool entryMatches(const search::DetailPass& pass, const QString& entry, const QString& value) {
  return pass.match == search::DetailPass::Match::Equal ? host::sameText(entry, value)
                                                        : host::containsText(entry, value);
}

// Opens a work table for writing: reading fails when it cannot be opened.
bool openForWriting(host::tCursor& cursor, const QString& table, StepFailure* failure) {
  if (!cursor.open(table)) return failure->set(TableUse::Read, table, cursor.errorText());
  if (!cursor.edit()) return failure->set(TableUse::Write, table, cursor.errorText());
  return true;
}

// Adds to the pass table one record per entry of a hit that matches value.
bool collectValue(const search::DetailPass& pass, const QString& value, host::tCursor& hits, host::tCursor& detail,
                  int detailField, host::tCursor& passed, qint64* posted, StepFailure* failure) {
  // A locate that finds no entry is the common case; one that cannot read fails.
  const auto located = [&](bool found) {
    if (!found && detail.lastError().code() != host::StatusCode::NotFound)
      failure->set(TableUse::Read, pass.detailTable, detail.errorText());
    // False means either no entry or a failed read; callers tell the two apart by
    // failure->failed().
    return found;
  };
  const bool read = hits.scan([&] {
    const QVariant id = hits.fieldValue(QStringLiteral("ID"));
    // A hit with no ID or no detail entry is passed over, and the scan goes on unless the locate
    // failed to read.
    if (id.isNull() || !located(detail.locate(kIdField, id))) return !failure->failed();
    do {
      // In a do-while, continue jumps to the condition, so this still moves on to the next entry
      // with the same ID.
      if (!entryMatches(pass, detail.fieldValue(detailField).toString(), value)) continue;
      // One hit can get here several times, once per matching entry and again for each further
      // value. Only records the pass table accepts are counted.
      if (passed.insertRecord() && passed.setFieldValue(QStringLiteral("ID"), id) && passed.updateRecord()) {
        ++*posted;
        continue;
      }
      // Copied before the cancel, so that the cancel cannot replace the reason for the refusal.
      const host::Status refusal = passed.lastError();
      passed.cancelRecord();
      if (!search::leavesRecordOut(refusal))
        return failure->set(TableUse::Write, search::kPassTable, refusal.message());
    } while (located(detail.locateNext(kIdField, id)));
    return !failure->failed();
  });
  if (!read) failure->set(TableUse::Read, search::kHitTable, hits.errorText());
  return !failure->failed();
}

}  // namespace

bool RecordByRecordWork::empty(const QString& tableName, StepFailure* failure) {
  host::tCursor cursor;
  if (!cursor.open(tableName)) return failure->set(TableUse::Read, tableName, cursor.errorText());
  // The close is part of the result: a table that was emptied but does not close counts as a write
  // failure.
  if (cursor.empty() && cursor.close()) return true;
  return failure->set(TableUse::Write, tableName, cursor.errorText());
}

// Both ends of the range are included, and a record dated first or last is copied. Records with no
// date, or with one that cannot be converted, are left out without an error. The count covers
// accepted records only.
bool RecordByRecordWork::copyDatedDocuments(const QDate& first, const QDate& last, qint64* copied,
                                            StepFailure* failure) {
  *copied = 0;
  host::tCursor candidates;
  if (!openForWriting(candidates, search::kCandidateTable, failure)) return false;
  host::tCursor main;
  if (!main.open(search::kMainTable)) return failure->set(TableUse::Read, search::kMainTable, main.errorText());
  const host::TableStructure& structure = main.structure();
  // fieldIndex counts from 0 but fieldValue counts from 1, hence the added 1.
  const int yearField = structure.fieldIndex(QStringLiteral("DATEYEAR")) + 1;
  const int monthField = structure.fieldIndex(QStringLiteral("DATEMON")) + 1;
  const int dayField = structure.fieldIndex(QStringLiteral("DATEDAY")) + 1;
  const bool read = main.scan([&] {
    const QString text =
        recordDateText(main.fieldValue(yearField), main.fieldValue(monthField), main.fieldValue(dayField));
    QDate recordDate;
    if (text.isEmpty() || !host::dateFromText(text, &recordDate)) return true;
    if (first <= recordDate && recordDate <= last) {
      if (candidates.insertRecord() && candidates.copyRecord(main) && candidates.updateRecord()) {
        ++*copied;
        return true;
      }
      const host::Status refusal = candidates.lastError();
      candidates.cancelRecord();
      // True keeps the scan going without this record, which is then missing from the count too.
      return search::leavesRecordOut(refusal) ||
             failure->set(TableUse::Write, search::kCandidateTable, refusal.message());
    }
    return true;
  });
  if (!read) failure->set(TableUse::Read, search::kMainTable, main.errorText());
  // Closed explicitly because the close can itself fail to write; after an earlier failure it is
  // skipped, so that its error is not reported instead.
  if (!failure->failed() && !candidates.close())
    failure->set(TableUse::Write, search::kCandidateTable, candidates.errorText());
  return !failure->failed();
}

// The hit table is emptied before the source is read, so sourceTable must be a different table. If
// the source then cannot be opened, the old hits are already gone.
bool RecordByRecordWork::fillHitTable(const QString& sourceTable, StepFailure* failure) {
  host::tCursor hits;
  host::tCursor source;
  if (!hits.open(search::kHitTable)) return failure->set(TableUse::Read, search::kHitTable, hits.errorText());
  if (!hits.edit() || !hits.empty()) return failure->set(TableUse::Write, search::kHitTable, hits.errorText());
  if (!source.open(sourceTable)) return failure->set(TableUse::Read, sourceTable, source.errorText());
  const bool read = source.scan([&] {
    if (hits.insertRecord() && hits.setFieldValue(QStringLiteral("ID"), source.fieldValue(QStringLiteral("ID"))) &&
        hits.updateRecord())
      return true;
    const host::Status refusal = hits.lastError();
    hits.cancelRecord();
    return search::leavesRecordOut(refusal) || failure->set(TableUse::Write, search::kHitTable, refusal.message());
  });
  if (!read) failure->set(TableUse::Read, sourceTable, source.errorText());
  if (!failure->failed() && !hits.close()) failure->set(TableUse::Write, search::kHitTable, hits.errorText());
  return !failure->failed();
}

// The values are alternatives: a hit is posted if an entry of its matches one of them. An empty
// list posts nothing and succeeds.
bool RecordByRecordWork::collectMatches(const search::DetailPass& pass, const QStringList& values, qint64* posted,
                                        StepFailure* failure) {
  *posted = 0;
  host::tCursor passed;
  if (!openForWriting(passed, search::kPassTable, failure)) return false;
  host::tCursor hits;
  if (!hits.open(search::kHitTable)) return failure->set(TableUse::Read, search::kHitTable, hits.errorText());
  host::tCursor detail;
  if (!detail.open(pass.detailTable)) return failure->set(TableUse::Read, pass.detailTable, detail.errorText());
  const int detailField = detail.structure().fieldIndex(pass.detailField) + 1;
  // Each value takes a full scan of the hits, so 2 values over 300 hits mean 600 first lookups.
  // The cursors stay open across values, and posted adds up over all of them.
  for (const QString& value : values)
    if (!collectValue(pass, value, hits, detail, detailField, passed, posted, failure)) return false;
  if (!passed.close()) return failure->set(TableUse::Write, search::kPassTable, passed.errorText());
  return true;
}

}  // namespace reference
