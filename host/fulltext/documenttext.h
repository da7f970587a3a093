#pragma once
// One document as the full-text index sees it: its ID, its date as the search form
// reads it, and the text of each index field as stored (not folded). Each store's
// engine fills it from the catalogue's tables when it indexes; passages and the
// tests' reference matcher read it.

#include <QString>
#include <array>

#include "host/fulltext/indexfields.h"

namespace host::fulltext {

struct DocumentText {
  qint64 id = 0;
  qint64 date = 0;  // yyyymmdd; 0 when the document has no date
  // By IndexField. A list field holds its entries one a line, a field made of
  // two main-table fields (none now but the case) holds them one a line too.
  std::array<QString, kIndexFieldCount> fields;
};

}  // namespace host::fulltext
