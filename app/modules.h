#pragma once
// Registers every module's forms and scripts with the host's registry (once).
void registerModules();
