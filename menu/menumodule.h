#pragma once
// Registers the menu module's forms and scripts with the host's registry by file name.
void registerMenuModule();
