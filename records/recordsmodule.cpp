/*
 * Ties "XavDesk.FDL", the name the menu's Edit Item button opens, to XavDeskForm.
 */
#include "records/recordsmodule.h"

#include "host/forms/formregistry.h"
#include "records/xavdesk.h"

void registerRecordsModule() {
  host::FormRegistry::instance().registerForm(QStringLiteral("XavDesk.FDL"), [] { return new records::XavDeskForm; });
}
