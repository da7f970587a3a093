#include "search/typedcriteria.h"

#include "host/messages/messages.h"
#include "host/searches/criteriatext.h"
#include "host/searches/searchlog.h"
#include "host/tables/tcursor.h"
#include "host/transfer/lastsearch.h"
#include "search/finder.h"

namespace search {

namespace {

// The IDs the hit table holds; false with the reason when it cannot be read.
bool hitIds(QList<qint64>* ids, host::Status* error) {
  host::tCursor hits;
  const bool read = hits.open(kHitTable) && hits.scan([&] {
    ids->append(hits.fieldValue(QStringLiteral("ID")).toLongLong());
    return true;
  });
  if (!read) *error = hits.lastError();
  return read;
}

// The run in the catalogue's search log; a log that cannot be written is said on the
// status line and changes nothing of the search.
void logRun(const QList<QPair<QString, QString>>& typed, qint64 found) {
  QList<qint64> ids;
  host::Status error;
  if (!hitIds(&ids, &error)) {
    host::message(host::SearchLog::failureText(error));
    return;
  }
  host::SearchLog().recordOrSay(host::SearchKind::Criteria, host::criteriaText(typed), ids, found);
}

}  // namespace

void recordTypedCriteria(const SearchVars& vars, SearchContext& context) {
  QList<QPair<QString, QString>> typed;
  for (const QString& name : criteriaFieldNames()) {
    const QVariant value = context.criterionValue(name);
    if (!isBlank(value)) typed.append({name, value.toString()});
  }
  host::LastSearch::save(typed, vars.found);
  // A run that could not use a table found nothing that can be told.
  if (!vars.failed) logRun(typed, vars.found);
}

}  // namespace search
