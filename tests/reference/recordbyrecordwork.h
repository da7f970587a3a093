#pragma once
// The search steps' table work done record by record, through cursors: the
// algorithm the set-wise work of the product must agree with. The differential
// test runs every step both ways and compares; the benchmark times both.

#include "search/tablework.h"

namespace reference {

class RecordByRecordWork : public search::TableWork {
 public:
  bool empty(const QString& tableName, search::StepFailure* failure) override;
  bool copyDatedDocuments(const QDate& first, const QDate& last, qint64* copied, search::StepFailure* failure) override;
  bool fillHitTable(const QString& sourceTable, search::StepFailure* failure) override;
  bool collectMatches(const search::DetailPass& pass, const QStringList& values, qint64* posted,
                      search::StepFailure* failure) override;
};

}  // namespace reference
