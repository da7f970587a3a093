#pragma once
// Reports: a report file (".RDL") in the working directory is an HTML template of
// ours that names its table and holds field placeholders; print renders it for the
// table's records and sends it to the default printer, or writes a PDF where there
// is no printer or the host is set to print to PDF (the status line then says where).

#include <QString>

#include "host/status.h"

namespace host {

enum class PrintOrientation { PrintPortrait, PrintLandscape };
constexpr PrintOrientation PrintPortrait = PrintOrientation::PrintPortrait;
constexpr PrintOrientation PrintLandscape = PrintOrientation::PrintLandscape;

struct ReportPrintInfo {
  QString name;  // "OneRecrd.RDL"
  PrintOrientation orient = PrintPortrait;
};

class Report {
 public:
  // Prints the report; false when the report file is missing or unreadable, its
  // table cannot be read, or printing fails.
  bool print(const ReportPrintInfo& info);
  Status lastError() const { return error_; }
  QString lastOutput() const { return output_; }  // PDF path or printer name

 private:
  Status error_;
  QString output_;
};

}  // namespace host
