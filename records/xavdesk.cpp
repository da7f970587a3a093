#include "records/xavdesk.h"

#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "records/catalogue.h"

namespace records {

XavDeskForm::XavDeskForm() : host::Form(QStringLiteral("XavDesk.FDL")) { buildPage(); }

XavDeskForm::~XavDeskForm() = default;

const QStringList& XavDeskForm::workTables() {
  static const QStringList tables = {
      QStringLiteral(":PRIV:SrchTemp.DB"), QStringLiteral(":PRIV:SrchTmp2.DB"), QStringLiteral(":PRIV:SrchHits.DB"),
      QStringLiteral(":PRIV:SrchHit2.DB"), QStringLiteral(":PRIV:OneRecrd.DB"),
  };
  return tables;
}

// Only the page's own events count; those passed on for objects are not for it.
void XavDeskForm::open(const host::Event& event) {
  if (!event.isOwn()) return;
  host::hideToolBar();
  maximize();
  // No message when the main table cannot be opened: the buttons that need tc open
  // it again (ensureMainCursor) and report their own failure.
  tc.open(kMainTable);
}

void XavDeskForm::arrive(const host::Event& event) {
  if (!event.isOwn()) return;
  maximize();
  edit();
}

void XavDeskForm::close(const host::Event& event) {
  if (!event.isOwn()) return;
  closed_ = true;
  host::message(QStringLiteral("CLEANUP!"));
  tc.close();
  // Each table on its own: one that is missing or refuses stays as it is and the
  // others are emptied all the same.
  for (const QString& table : workTables()) {
    if (tc.open(table) && tc.edit()) tc.empty();
    tc.close();
  }
  host::message(QString());
}

void XavDeskForm::doneButton() { host::Form::close(); }

bool XavDeskForm::ensureMainCursor() { return tc.isOpen() || tc.open(kMainTable); }

}  // namespace records
