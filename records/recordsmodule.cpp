#include "records/recordsmodule.h"

#include "host/forms/formregistry.h"

void registerRecordsModule() {}
