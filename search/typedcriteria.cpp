#include "search/typedcriteria.h"

#include "host/tables/tcursor.h"
#include "host/transfer/lastsearch.h"
#include "search/finder.h"

namespace search {

void recordTypedCriteria(SearchContext& context) {
  QList<QPair<QString, QString>> typed;
  for (const QString& name : criteriaFieldNames()) {
    const QVariant value = context.criterionValue(name);
    if (!isBlank(value)) typed.append({name, value.toString()});
  }
  host::tCursor hits;
  const qint64 found = hits.open(kHitTable) ? hits.nRecords() : 0;
  hits.close();
  host::LastSearch::save(typed, found);
}

}  // namespace search
