#include "tests/reference/recordbyrecordwork.h"

#include "host/tables/tcursor.h"
#include "host/values/values.h"
#include "search/detailpass.h"
#include "search/searchstate.h"

namespace reference {

namespace {

constexpr int kIdField = 1;  // a detail table's first field is the document's ID

// The record's date text from its stored parts; "" when it has no date.
QString recordDateText(const QVariant& year, const QVariant& month, const QVariant& day) {
  const qint64 y = host::longIntValue(year);
  if (y <= 0) return {};
  const qint64 m = host::longIntValue(month);
  if (m <= 0) return QStringLiteral("1/1/") + host::numberText(y);
  const qint64 d = host::longIntValue(day);
  return host::numberText(m) + QLatin1Char('/') + host::numberText(d > 0 ? d : 1) + QLatin1Char('/') +
         host::numberText(y);
}

bool entryMatches(const search::DetailPass& pass, const QString& entry, const QString& value) {
  return pass.match == search::DetailPass::Match::Equal ? host::sameText(entry, value)
                                                        : host::containsText(entry, value);
}

}  // namespace

void RecordByRecordWork::empty(const QString& tableName) {
  host::tCursor cursor;
  if (cursor.open(tableName)) cursor.empty();
  cursor.close();
}

qint64 RecordByRecordWork::copyDatedDocuments(const QDate& first, const QDate& last) {
  host::tCursor candidates;
  candidates.open(search::kCandidateTable);
  candidates.edit();
  host::tCursor main;
  if (!main.open(search::kMainTable)) return 0;
  const host::TableStructure& structure = main.structure();
  const int yearField = structure.fieldIndex(QStringLiteral("DATEYEAR")) + 1;
  const int monthField = structure.fieldIndex(QStringLiteral("DATEMON")) + 1;
  const int dayField = structure.fieldIndex(QStringLiteral("DATEDAY")) + 1;
  qint64 copied = 0;
  main.scan([&] {
    const QString text =
        recordDateText(main.fieldValue(yearField), main.fieldValue(monthField), main.fieldValue(dayField));
    QDate recordDate;
    if (text.isEmpty() || !host::dateFromText(text, &recordDate)) return true;
    if (first <= recordDate && recordDate <= last) {
      candidates.insertRecord();
      candidates.copyRecord(main);
      if (candidates.updateRecord())
        ++copied;
      else
        candidates.cancelRecord();
    }
    return true;
  });
  main.close();
  candidates.close();
  return copied;
}

void RecordByRecordWork::fillHitTable(const QString& sourceTable) {
  host::tCursor hits;
  host::tCursor source;
  hits.open(search::kHitTable);
  source.open(sourceTable);
  source.edit();
  hits.edit();
  hits.empty();
  source.scan([&] {
    if (hits.insertRecord() && hits.setFieldValue(QStringLiteral("ID"), source.fieldValue(QStringLiteral("ID")))) {
      if (!hits.updateRecord()) hits.cancelRecord();
    } else {
      hits.cancelRecord();
    }
    return true;
  });
  hits.close();
  source.close();
}

qint64 RecordByRecordWork::collectMatches(const search::DetailPass& pass, const QStringList& values) {
  host::tCursor passed;
  passed.open(search::kPassTable);
  passed.edit();
  host::tCursor hits;
  hits.open(search::kHitTable);
  host::tCursor detail;
  detail.open(pass.detailTable);
  const int detailField = detail.structure().fieldIndex(pass.detailField) + 1;
  qint64 posted = 0;
  for (const QString& value : values) {
    hits.scan([&] {
      const QVariant id = hits.fieldValue(QStringLiteral("ID"));
      if (id.isNull() || !detail.locate(kIdField, id)) return true;
      do {
        if (!entryMatches(pass, detail.fieldValue(detailField).toString(), value)) continue;
        passed.insertRecord();
        passed.setFieldValue(QStringLiteral("ID"), id);
        if (passed.updateRecord())
          ++posted;
        else
          passed.cancelRecord();
      } while (detail.locateNext(kIdField, id));
      return true;
    });
  }
  passed.close();
  detail.close();
  hits.close();
  return posted;
}

}  // namespace reference
