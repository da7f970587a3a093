// Go to Document (FormRuntime::goToRecord): the record the user names by its key,
// among the records the form's view shows.

#include "host/forms/formruntime.h"
#include "host/forms/masterview.h"
#include "host/forms/tableframemodel.h"

namespace host {

QString FormRuntime::goToField() const {
  if (!master_ || !master_->isOpen() || master_->structure().fields.isEmpty()) return {};
  return master_->structure().fields.first().name;
}

bool FormRuntime::goToRecord(const QString& typed, QString* reason) {
  reason->clear();
  const QString field = goToField();
  QWidget* shown = window();
  if (!isOpen() || field.isEmpty() || (shown && !shown->isEnabled())) {
    *reason = QStringLiteral("%1 takes no %2 to go to now").arg(form_->fileName(), recordName_);
    return false;
  }
  const QString text = typed.trimmed();
  QVariant value;
  if (text.isEmpty()) {
    *reason = QStringLiteral("Type the %1 of the %2 to go to").arg(field, recordName_);
    return false;
  }
  if (!storedFromText(master_->structure().fields.first(), text, &value, reason)) return false;
  bool hidden = false;
  if (moveMaster([&](MasterView& view) { return view.moveToValue(0, value, &hidden); })) return true;
  const Status error = master_->lastError();
  if (master_->hasPending() || error.isOk()) return false;  // a refused post: the user was told
  if (hidden) {
    const qint64 count = master_->count();
    *reason = QStringLiteral("The %1 with %2 %3 is not among the %4 %1%5 shown:\nthe view is filtered.")
                  .arg(recordName_, field, text)
                  .arg(count)
                  .arg(count == 1 ? QString() : QStringLiteral("s"));
  } else if (error.code() == StatusCode::NotFound) {
    *reason = QStringLiteral("There is no %1 with %2 %3").arg(recordName_, field, text);
  } else {
    *reason = error.message();
  }
  return false;
}

}  // namespace host
