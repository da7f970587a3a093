// Find and Reset: the form hands the user to the search form FINDER and narrows its
// view to the documents found, which FINDER leaves in the hit table; Find Anywhere
// narrows it the same way to the documents its query found (showOnly); Reset shows
// the whole main table again. The filter is one criterion on ID, the hit IDs joined by
// " OR ", which the table engine matches exactly however many IDs it holds.

#include <QPointer>

#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "host/values/values.h"
#include "records/xavdesk.h"

namespace records {

namespace {
const QString kHitTable = QStringLiteral(":PRIV:SrchHits.DB");
const QString kPassTable = QStringLiteral(":PRIV:SrchHit2.DB");
}  // namespace

void XavDeskForm::findButton() {
  // Hits of an earlier search must never reach the filter.
  host::tCursor hits;
  for (const QString& table : {kHitTable, kPassTable}) {
    if (hits.open(table)) hits.empty();
    hits.close();
  }

  host::FormHandle sForm;
  if (!sForm.open(QStringLiteral("Finder.FDL"))) {
    host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could Not Open\nForm: Finder.FDL!"));
    return;
  }
  const QPointer<XavDeskForm> self(this);
  sForm.wait();
  // This form may have been closed (or deleted) while FINDER ran.
  if (!self || closed_) return;

  // Every hit, in the order the table reads; an empty table gives none. A table
  // that cannot be read is said so: taken for "nothing found", it would leave the
  // user looking at the old view as if the search had found nothing.
  QString srchStr;
  qint64 passCount = 0;
  const bool read = hits.open(kHitTable) && hits.scan([&] {
    bool ok = false;
    const qint32 id = host::longIntValue(hits.fieldValue(QStringLiteral("ID")), &ok);
    if (ok) {
      if (passCount > 0) srchStr += QStringLiteral(" OR ");
      srchStr += host::numberText(id);
      ++passCount;
    }
    return true;
  });
  const QString failure = hits.errorText();
  hits.close();
  if (!read) {
    host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could Not Read\nTable: %1!\n%2").arg(kHitTable, failure));
    return;
  }
  if (passCount == 0) return;  // nothing found: the view stays as it was
  QString reason;
  if (!filterView(srchStr, &reason)) host::msgInfo(QStringLiteral("ERROR"), reason);
}

bool XavDeskForm::filterView(const QString& ids, QString* failure) {
  const host::GenFilter filter{{QStringLiteral("ID"), ids}};
  if (!ensureMainCursor() || !tc.setGenFilter(filter)) {
    *failure = QStringLiteral("Could Not Filter\nTable: TAVOMAIN.DB!\n%1").arg(tc.errorText());
    return false;
  }
  dmResync(QStringLiteral("TavoMain"), tc);
  viewFilter_ = ids;
  return true;
}

bool XavDeskForm::showOnly(const QVector<qint64>& ids, QString* failure) {
  if (ids.isEmpty()) {
    *failure = QStringLiteral("There are no documents to show");
    return false;
  }
  QStringList keys;
  keys.reserve(ids.size());
  for (qint64 id : ids) keys << QString::number(id);
  return filterView(keys.join(QStringLiteral(" OR ")), failure);
}

void XavDeskForm::resetButton() {
  ensureMainCursor();
  tc.setGenFilter({});
  tc.home();
  dmResync(QStringLiteral("TavoMain"), tc);
  viewFilter_.clear();
}

}  // namespace records
