/*
 * Opens the menu last, after the main window has been set up.
 */
#include "shell/kickoffscript.h"

namespace shell {

void KickoffScript::run(const host::Event&) {
  BigApp.maximize();
  host::hideToolBar();
  TavoForm.open(QStringLiteral("XAV.FDL"));
}

}  // namespace shell
