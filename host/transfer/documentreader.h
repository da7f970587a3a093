#pragma once
// DocumentReader: reads the records of a catalogue's main table that a filter lets
// through, in record order, each with its detail values (cataloguelayout.h). It
// reads record by record through a cursor and walks each detail table's key index
// alongside, so memory stays small whatever the catalogue's size. The details are
// read inside one read transaction per detail table for the whole run.
//
// False returns keep the reason in lastError(): a missing or unreadable table, or a
// filter that does not parse.

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "host/status.h"
#include "host/store/store.h"
#include "host/tables/tcursor.h"
#include "host/transfer/cataloguelayout.h"

namespace host {

struct DocumentRecord {
  QVariantList fields;  // the main table's fields in order (null, qint64 or QString)
  // One list per detail column, in the layout's order, each followed by the names of
  // its values when the column has a names column (cataloguelayout.h).
  QList<QStringList> details;
};

class DocumentReader {
 public:
  explicit DocumentReader(CatalogueLayout layout);
  ~DocumentReader();

  // Opens the main table with the filter (empty: every record) and the detail tables.
  bool open(const GenFilter& filter);
  const TableStructure& structure() const { return main_.structure(); }
  // The header: the main table's field names, then the detail columns' headers,
  // each followed by its names column's header when it has one.
  QStringList header() const;
  qint64 count() { return main_.nRecords(); }

  // Calls body for each record in record order; body returns false to stop (scan
  // then returns true). False when a table cannot be read.
  bool scan(const std::function<bool(const DocumentRecord&)>& body);

  Status lastError() const { return error_; }

 private:
  CatalogueLayout layout_;
  tCursor main_;
  std::vector<std::unique_ptr<StoreDetailLookup>> details_;  // one per detail column
  std::vector<QHash<QString, QString>> names_;               // per detail column: value (upper case) -> name
  int outputColumns_ = 0;                                    // detail and names columns
  Status error_;
};

}  // namespace host
