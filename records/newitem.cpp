// New Item: adds a blank document record under the next number of the shared counter
// "AUTONUM" and shows it. The record on screen is posted first, and the new record
// must be insertable, before a number is taken: a click that cannot add a record
// takes none. The counter's read and write happen under its record lock, so two users
// never take the same number; the record is written after the lock is freed. A click
// that cannot finish withdraws the blank record it began, so no record without an ID
// (or with a number already in use) is ever stored, and a number taken for a record
// the table then refused goes back to the counter unless another user took the next.

#include <limits>

#include "host/messages/messages.h"
#include "host/values/values.h"
#include "records/catalogue.h"
#include "records/xavdesk.h"

namespace records {

namespace {
const QString kLockFailed = QStringLiteral("Could Not Lock\nTable: AUTONUM Record!");
}  // namespace

void XavDeskForm::newItemButton() {
  // What the user typed into the record shown is saved, or he has been told why not
  // and nothing is added.
  if (!postRecord()) return;

  // A fresh tc: whatever it stood on and any filter it carried are given up.
  tc.open(kMainTable);
  if (!tc.edit() || !tc.insertRecord()) {
    // The text is the one users know, "/n" and all; a read-only catalogue says so.
    host::msgInfo(QStringLiteral("ERROR"), tc.lastError().code() == host::StatusCode::ReadOnly
                                               ? tc.errorText()
                                               : QStringLiteral("Could NOT Insert/nNew Record!"));
    return;
  }

  qint32 nNewNum = 0;
  QString failure;
  if (!takeNextNumber(&nNewNum, &failure)) {
    tc.cancelRecord();
    host::msgInfo(QStringLiteral("ERROR"), failure);
    return;
  }

  tc.setFieldValue(QStringLiteral("ID"), qint64(nNewNum));
  if (!tc.updateRecord()) {
    const host::Status why = tc.lastError();
    tc.cancelRecord();
    // The counter lags behind the table when someone added a record by hand: the
    // number is refused by the key. It stays used up; the next click takes the next.
    if (why.code() == host::StatusCode::KeyViolation)
      host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Number %1 Is Already Used\nby Another Document!\n"
                                                            "No Record Added.")
                                                 .arg(nNewNum));
    else {
      returnNumber(nNewNum);
      host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could NOT Save\nNew Record!\n%1").arg(why.message()));
    }
    return;
  }
  showNewRecord(nNewNum);
}

void XavDeskForm::returnNumber(qint32 number) {
  // Only while the counter still holds the next number has no one taken one since;
  // otherwise the number stays unused, as a number passed over does.
  host::tCursor tcNewNum;
  if (!tcNewNum.open(QStringLiteral("AUTONUM")) || !tcNewNum.edit() || !tcNewNum.lockRecord()) return;
  bool ok = false;
  const qint32 next = host::longIntValue(tcNewNum.fieldValue(QStringLiteral("SequenceNo")), &ok);
  if (ok && qint64(next) == qint64(number) + 1) tcNewNum.setFieldValue(QStringLiteral("SequenceNo"), qint64(number));
  tcNewNum.unlockRecord();
  tcNewNum.close();
}

bool XavDeskForm::takeNextNumber(qint32* number, QString* failure) {
  host::tCursor tcNewNum;
  // The lock waits a moment for another user taking a number (lockwait.h); a lock
  // still held then is refused with its holder and since when, and the user may
  // click again.
  if (!tcNewNum.open(QStringLiteral("AUTONUM")) || !tcNewNum.edit() || !tcNewNum.lockRecord()) {
    const QString why = tcNewNum.errorText();
    *failure = why.isEmpty() ? kLockFailed : kLockFailed + QChar('\n') + why;
    return false;
  }
  bool ok = false;
  const qint32 n = host::longIntValue(tcNewNum.fieldValue(QStringLiteral("SequenceNo")), &ok);
  if (!ok || n == std::numeric_limits<qint32>::max()) {
    tcNewNum.close();
    *failure = QStringLiteral("Counter AUTONUM Holds\nNo Usable Number!");
    return false;
  }
  if (!tcNewNum.setFieldValue(QStringLiteral("SequenceNo"), qint64(n) + 1) || !tcNewNum.unlockRecord()) {
    const QString why = tcNewNum.errorText();
    tcNewNum.cancelRecord();
    tcNewNum.close();
    *failure = QStringLiteral("Could NOT Update\nTable: AUTONUM Record!\n%1").arg(why);
    return false;
  }
  tcNewNum.close();
  *number = n;
  return true;
}

void XavDeskForm::showNewRecord(qint32 id) {
  tc.locate(1, qint64(id));
  CurrRec = qint32(tc.recNo());
  // The view follows the new record by its key, never by CurrRec: by the time the
  // view moves, another user's lower number may have been saved, and the same record
  // number then names that user's record.
  if (viewFilter_.isEmpty()) {
    dmResync(QStringLiteral("TavoMain"), tc);
    return;
  }
  // The view is narrowed to a search's hits, where the record number of the whole
  // table names some other record: widen the view's filter by the new ID and hand
  // the view a cursor standing on the new record. tc itself stays unfiltered.
  viewFilter_ += QStringLiteral(" OR ") + host::numberText(id);
  host::tCursor view;
  if (view.open(kMainTable) && view.setGenFilter({{QStringLiteral("ID"), viewFilter_}}) && view.locate(1, qint64(id)))
    dmResync(QStringLiteral("TavoMain"), view);
}

}  // namespace records
