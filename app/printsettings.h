#pragma once
// The host's one print setting, kept for the user between sessions: a folder into
// which every print is written as a PDF instead of going to the default printer.
// "" means the default printer (or, where there is none, a PDF in the private folder).
// The window's File menu changes it; `--print-to-pdf DIR` overrides it for one run.
// Headless runs (drive, run) do not read it, so their transcripts do not depend on it.

#include <QString>

namespace printsettings {

QString savedPdfDirectory();
void savePdfDirectory(const QString& directory);

}  // namespace printsettings
