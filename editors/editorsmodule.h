#pragma once
// Registers the editors module's forms and scripts with the host's registry by file name.
void registerEditorsModule();
