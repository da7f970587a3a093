#include "search/searchrun.h"

#include "host/messages/messages.h"
#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/values/values.h"
#include "search/criteriaquery.h"
#include "search/daterange.h"
#include "search/detailpass.h"

namespace search {

namespace {

// The closing box. A hit table that cannot be read gets the reason instead: its
// count is unknown, and "No matching records" would be a false answer.
void reportResult() {
  host::Table hitTable(kHitTable);
  const bool none = hitTable.isEmpty();
  if (!hitTable.lastError().isOk()) return showReadFailure(kHitTable, hitTable.lastError().message());
  if (none) {
    host::msgInfo(QStringLiteral("ATTENTION"), QStringLiteral("No matching records\nwere found!"));
    return;
  }
  host::tCursor hits;
  const qint64 count = hits.open(kHitTable) ? hits.nRecords() : 0;
  if (!hits.lastError().isOk()) return showReadFailure(kHitTable, hits.errorText());
  host::msgInfo(QStringLiteral("ATTENTION"),
                host::numberText(count) + QStringLiteral(" Matching records\nwere found!"));
  hits.close();
}

}  // namespace

void runSearchStep(SearchVars& vars, SearchContext& context) {
  const QString& name = vars.searchStep;
  if (name == step::Dates) return runDatesStep(vars, context);
  if (name == step::DocumentType) return runDocumentTypeStep(vars, context);
  if (name == step::Criteria) return runCriteriaStep(vars, context);
  if (name == step::RunQuery) return runRunQueryStep(vars, context);
  for (const DetailPass& pass : detailPasses())
    if (name == pass.step) return runDetailPass(pass, vars, context);
  vars.searchStep = step::Done;
}

void runSearch(SearchVars& vars, SearchContext& context) {
  emptyTable(kHitTable);
  vars.searchStep = step::Dates;
  while (vars.searchStep != step::Done) runSearchStep(vars, context);
  reportResult();
}

}  // namespace search
