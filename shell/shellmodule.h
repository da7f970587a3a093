#pragma once
// Registers the shell module's forms and scripts with the host's registry by file name.
void registerShellModule();
