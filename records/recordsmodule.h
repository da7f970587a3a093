#pragma once
// Registers the records module's forms and scripts with the host's registry by file name.
void registerRecordsModule();
