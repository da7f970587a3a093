#pragma once
// Registers the search module's forms and scripts with the host's registry by file name.
void registerSearchModule();
