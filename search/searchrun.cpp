/*
 * Drives a search as a loop over the step name kept in SearchVars: a step does its work and names
 * its successor, until the name is Done. A failing step goes through failStep, which sets that
 * same name, so the loop needs no error path of its own.
 */
#include "search/searchrun.h"

#include "host/messages/messages.h"
#include "host/tables/table.h"
#include "host/values/values.h"
#include "search/criteriaquery.h"
#include "search/daterange.h"
#include "search/detailpass.h"
#include "search/stepfailure.h"

namespace search {

void showSearchResult(SearchVars& vars) {
  host::Table hits(kHitTable);
  qint64 count = 0;
  if (!hits.recordCount(&count)) return failStep(vars, TableUse::Read, kHitTable, hits.lastError().message());
  vars.found = count;
  if (count == 0) {
    host::msgInfo(QStringLiteral("ATTENTION"), QStringLiteral("No matching records\nwere found!"));
    return;
  }
  host::msgInfo(QStringLiteral("ATTENTION"),
                host::numberText(count) + QStringLiteral(" Matching records\nwere found!"));
}

void runSearchStep(SearchVars& vars, SearchContext& context) {
  const QString& name = vars.searchStep;
  if (name == step::Dates) return runDatesStep(vars, context);
  if (name == step::DocumentType) return runDocumentTypeStep(vars, context);
  if (name == step::Criteria) return runCriteriaStep(vars, context);
  if (name == step::RunQuery) return runRunQueryStep(vars, context);
  for (const DetailPass& pass : detailPasses())
    if (name == pass.step) return runDetailPass(pass, vars, context);
  // Without this, a name that matched nothing above would keep runSearch looping forever.
  vars.searchStep = step::Done;
}

void runSearch(SearchVars& vars, SearchContext& context) {
  // Reset first because vars outlive the run: a failure left from the last one would suppress this
  // run's closing box.
  vars.failed = false;
  vars.found = 0;
  vars.searchStep = step::Dates;
  QString failure;
  // Must follow the setting of the first step: failStep replaces Dates with Done, so the loop
  // below runs nothing.
  if (!emptyTable(kHitTable, &failure)) failStep(vars, TableUse::Write, kHitTable, failure);
  while (vars.searchStep != step::Done) runSearchStep(vars, context);
  if (!vars.failed) showSearchResult(vars);
}

}  // namespace search
