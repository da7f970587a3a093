#include "search/searchmodule.h"

#include "host/forms/formregistry.h"

void registerSearchModule() {}
