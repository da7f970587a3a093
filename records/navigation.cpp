// The ten navigation buttons. They move the form's own view, never tc, and read the
// position and count from the display fields at the moment of the click; a step that
// would leave the view stops at its first or last record (bounds inclusive).

#include "host/values/values.h"
#include "records/xavdesk.h"

namespace records {

void XavDeskForm::firstRecordButton() { home(); }

void XavDeskForm::lastRecordButton() { end(); }

void XavDeskForm::priorRecordButton() { priorRecord(); }

void XavDeskForm::nextRecordButton() { nextRecord(); }

void XavDeskForm::stepForward(qint32 step) {
  newRec = host::longIntValue(value(QStringLiteral("Record_Number"))) + step;
  maxRec = host::longIntValue(value(QStringLiteral("Number_of_Records")));
  if (newRec <= maxRec)
    moveToRecNo(newRec);
  else
    end();
}

void XavDeskForm::stepBack(qint32 step) {
  newRec = host::longIntValue(value(QStringLiteral("Record_Number"))) - step;
  if (newRec >= 1)
    moveToRecNo(newRec);
  else
    home();
}

}  // namespace records
