#include "search/stepfailure.h"

#include "host/messages/messages.h"
#include "search/criteriaquery.h"

namespace search {

void failStep(SearchVars& vars, const QString& reason) {
  host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Search Failed!\n") + reason);
  emptyTable(kHitTable);
  vars.failed = true;
  vars.searchStep = step::Done;
}

bool leavesRecordOut(const host::Status& refusal) {
  return refusal.code() == host::StatusCode::KeyViolation || refusal.code() == host::StatusCode::InvalidValue;
}

}  // namespace search
