#include "shell/shellmodule.h"

#include "host/forms/formregistry.h"

void registerShellModule() {}
