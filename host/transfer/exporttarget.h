#pragma once
// ExportTarget: where an export writes its rows, one implementation per file format
// (csvexport.h, xlsxexport.h). The rows are written as they come; the files appear
// under their names only when finish() succeeds, so an export that fails or is
// cancelled (the target dropped without finish) leaves no file behind and replaces
// no file of the same name. False returns keep the reason in lastError().

#include <QList>
#include <QStringList>

#include "host/status.h"
#include "host/transfer/documentreader.h"
#include "host/transfer/exportfacts.h"

namespace host {

class ExportTarget {
 public:
  virtual ~ExportTarget() = default;
  virtual bool begin(const QStringList& header) = 0;
  virtual bool write(const DocumentRecord& record) = 0;
  virtual bool finish(const QList<ExportFact>& facts) = 0;
  virtual Status lastError() const = 0;
};

// Detail values as they stand in one cell: joined by "; ".
QString joinedDetails(const QStringList& values);

}  // namespace host
