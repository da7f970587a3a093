#include "search/tablework.h"

#include "host/tables/table.h"
#include "search/detailpass.h"
#include "search/searchstate.h"

namespace search {

namespace {

const QString kId = QStringLiteral("ID");

// Each call is one host operation on whole tables. A failure leaves its target as
// it was (the candidate and pass tables were emptied just before, the hit table is
// emptied first); the step that follows then finds the tables as empty as after a
// failed cursor loop.
class SetWiseWork : public TableWork {
 public:
  void empty(const QString& tableName) override { host::Table(tableName).emptyWhole(); }

  qint64 copyDatedDocuments(const QDate& first, const QDate& last) override {
    qint64 copied = 0;
    const host::Table::DateFields fields{QStringLiteral("DATEYEAR"), QStringLiteral("DATEMON"),
                                         QStringLiteral("DATEDAY")};
    host::Table(kMainTable).appendDatedWithin(kCandidateTable, fields, first, last, &copied);
    return copied;
  }

  void fillHitTable(const QString& sourceTable) override {
    if (host::Table(kHitTable).emptyWhole()) host::Table(sourceTable).appendField(kHitTable, kId);
  }

  qint64 collectMatches(const DetailPass& pass, const QStringList& values) override {
    qint64 posted = 0;
    const auto match =
        pass.match == DetailPass::Match::Equal ? host::Table::TextMatch::Equal : host::Table::TextMatch::Contains;
    host::Table(kHitTable).appendMatchingKeys(kPassTable, kId, pass.detailTable, pass.detailField, values, match,
                                              &posted);
    return posted;
  }
};

TableWork* replacement = nullptr;

}  // namespace

TableWork& tableWork() {
  static SetWiseWork own;
  return replacement ? *replacement : own;
}

void useTableWork(TableWork* work) { replacement = work; }

}  // namespace search
