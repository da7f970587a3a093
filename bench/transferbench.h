#pragma once
// Export and import of 100 000 documents: the catalogue's first 100 000 documents
// (the whole of a catalogue of that size; of a larger one, as the hits of a search)
// exported to CSV and to XLSX, and the CSV imported into a new, empty catalogue.
// Targets: export at most 3 s, import at most 10 s.

#include <QList>
#include <QString>

#include "bench/timing.h"

namespace bench {

inline constexpr qint64 kTransferRows = 100000;
inline constexpr double kExportTarget = 3.0;
inline constexpr double kImportTarget = 10.0;

struct TransferSamples {
  bench::Sample exportCsv;
  bench::Sample exportXlsx;
  bench::Sample importCsv;
  QString failure;  // "" when every run did its work
};

// The session must stand on the catalogue (useCatalogue). scratch: a folder for the
// files and the new catalogues. withImport: measure the import too.
TransferSamples measureTransfer(const QString& scratch, int runs, bool withImport);

}  // namespace bench
