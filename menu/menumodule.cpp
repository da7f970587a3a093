/*
 * Ties the name "XAV.FDL" to a factory that creates XavForm.
 */
#include "menu/menumodule.h"

#include "host/forms/formregistry.h"
#include "menu/xavform.h"

void registerMenuModule() {
  host::FormRegistry::instance().registerForm(QStringLiteral("XAV.FDL"), [] { return new menu::XavForm; });
}
