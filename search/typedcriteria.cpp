/*
 * Walks the criteria fields in the order their names are listed, keeps the non-blank ones as text
 * and saves them with the run's count.
 */
#include "search/typedcriteria.h"

#include "host/transfer/lastsearch.h"
#include "search/finder.h"

namespace search {

void recordTypedCriteria(const SearchVars& vars, SearchContext& context) {
  QList<QPair<QString, QString>> typed;
  for (const QString& name : criteriaFieldNames()) {
    const QVariant value = context.criterionValue(name);
    if (!isBlank(value)) typed.append({name, value.toString()});
  }
  host::LastSearch::save(typed, vars.found);
}

}  // namespace search
