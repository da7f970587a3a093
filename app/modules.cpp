/*
 * Calls the five registration functions in a fixed order; the static flag, set before the first,
 * makes a later or nested call return at once.
 */
#include "app/modules.h"

#include "editors/editorsmodule.h"
#include "menu/menumodule.h"
#include "records/recordsmodule.h"
#include "search/searchmodule.h"
#include "shell/shellmodule.h"

void registerModules() {
  static bool done = false;
  if (done) return;
  done = true;
  registerShellModule();
  registerMenuModule();
  registerRecordsModule();
  registerSearchModule();
  registerEditorsModule();
}
