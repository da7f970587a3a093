#pragma once
// The search steps' table work done record by record, through cursors: the
// algorithm the set-wise work of the product must agree with. The differential
// test runs every step both ways and compares; the benchmark times both.

#include "search/tablework.h"

namespace reference {

class RecordByRecordWork : public search::TableWork {
 public:
  void empty(const QString& tableName) override;
  qint64 copyDatedDocuments(const QDate& first, const QDate& last) override;
  void fillHitTable(const QString& sourceTable) override;
  qint64 collectMatches(const search::DetailPass& pass, const QStringList& values) override;
};

}  // namespace reference
