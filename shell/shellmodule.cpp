/*
 * Gives the registry one factory for each name, so no script or form is built until a factory is
 * called; scripts are handed over as unique pointers, the form as a plain one.
 */
#include "shell/shellmodule.h"

#include "host/forms/formregistry.h"
#include "shell/blankform.h"
#include "shell/kickoffscript.h"
#include "shell/workprepscript.h"

void registerShellModule() {
  host::FormRegistry& registry = host::FormRegistry::instance();
  registry.registerScript(QStringLiteral("KICKOFF"), [] { return std::make_unique<shell::KickoffScript>(); });
  registry.registerScript(QStringLiteral("WORKPREP"), [] { return std::make_unique<shell::WorkprepScript>(); });
  registry.registerForm(QStringLiteral("Blank.FDL"), [] { return new shell::BlankForm; });
}
