#include "menu/menumodule.h"

#include "host/forms/formregistry.h"

void registerMenuModule() {}
