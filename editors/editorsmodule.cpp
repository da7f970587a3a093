/*
 * Registers a factory for each of three list editors under its file name; they share one form
 * class and differ in the layout, which is built when the factory is called, not at registration.
 */
#include "editors/editorsmodule.h"

#include "editors/listeditorform.h"
#include "host/forms/formregistry.h"

void registerEditorsModule() {
  host::FormRegistry& registry = host::FormRegistry::instance();
  registry.registerForm(QStringLiteral("KindList.FDL"),
                        [] { return new editors::ListEditorForm(editors::kindListLayout()); });
  registry.registerForm(QStringLiteral("Makers.FDL"),
                        [] { return new editors::ListEditorForm(editors::makersLayout()); });
  registry.registerForm(QStringLiteral("KeywEdit.FDL"),
                        [] { return new editors::ListEditorForm(editors::keywEditLayout()); });
}
