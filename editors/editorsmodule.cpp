#include "editors/editorsmodule.h"

#include "host/forms/formregistry.h"

void registerEditorsModule() {}
