/*
 * Carries out the search steps' table work as host operations on whole tables and chooses which
 * implementation the steps get. A SetWiseWork method opens one table, runs the operation from it
 * and, when that returns false, has failed() copy the host's error into the caller's StepFailure.
 * tableWork() hands out this implementation unless useTableWork has put another in its place.
 */
#include "search/tablework.h"

#include "host/tables/table.h"
#include "search/detailpass.h"
#include "search/searchstate.h"

namespace search {

namespace {

const QString kId = QStringLiteral("ID");

// The failure of a host operation as the step reports it.
bool failed(const host::Table& table, StepFailure* failure) {
  // The host names the table that failed, which need not be the one the call was made on: a copy
  // can fail on its target. set returns false, so "operation || failed(...)" gives true on success
  // and false with the failure recorded.
  return failure->set(table.failedWriting() ? TableUse::Write : TableUse::Read, table.failedTable(),
                      table.lastError().message());
}

// Each call is one host operation on whole tables, which leaves its target as it
// was when it fails.
class SetWiseWork : public TableWork {
 public:
  bool empty(const QString& tableName, StepFailure* failure) override {
    host::Table table(tableName);
    return table.emptyWhole() || failed(table, failure);
  }

  bool copyDatedDocuments(const QDate& first, const QDate& last, qint64* copied, StepFailure* failure) override {
    *copied = 0;
    const host::Table::DateFields fields{QStringLiteral("DATEYEAR"), QStringLiteral("DATEMON"),
                                         QStringLiteral("DATEDAY")};
    host::Table main(kMainTable);
    return main.appendDatedWithin(kCandidateTable, fields, first, last, copied) || failed(main, failure);
  }

  bool fillHitTable(const QString& sourceTable, StepFailure* failure) override {
    host::Table source(sourceTable);
    return source.replaceByField(kHitTable, kId) || failed(source, failure);
  }

  bool collectMatches(const DetailPass& pass, const QStringList& values, qint64* posted,
                      StepFailure* failure) override {
    *posted = 0;
    const auto match =
        pass.match == DetailPass::Match::Equal ? host::Table::TextMatch::Equal : host::Table::TextMatch::Contains;
    host::Table hits(kHitTable);
    return hits.appendMatchingKeys(kPassTable, kId, pass.detailTable, pass.detailField, values, match, posted) ||
           failed(hits, failure);
  }
};

TableWork* replacement = nullptr;

}  // namespace

TableWork& tableWork() {
  // Created on the first call and kept even while a replacement is in use, so clearing the pointer
  // is enough to return to it.
  static SetWiseWork own;
  return replacement ? *replacement : own;
}

void useTableWork(TableWork* work) { replacement = work; }

}  // namespace search
