#pragma once
// ReportTemplate: the text format of a report file, parsed once and rendered to HTML.
//
// A report file is HTML with three additions, all inside HTML comments or braces so
// that the file still reads as HTML:
//   table: NAME          a line (anywhere, usually in the opening comment) that begins
//                        with "table:", or "<!-- table:", and names the table the
//                        report prints, alias allowed (":PRIV:OneRecrd.DB")
//   <!-- record -->      the part up to <!-- end record --> is repeated for each
//   <!-- end record -->  record of the table, each after the first on a new page;
//                        without the markers the whole file is that part
//   {{Field}}            the value of that field (any case); text is HTML-escaped
//                        with line breaks kept, numbers in decimal, blank as nothing;
//                        a value the printer gives (ReportValue) by its name likewise
// Placeholders outside the record part show the first record. HTML comments are
// dropped before rendering, so a comment may mention a placeholder freely.

#include <QString>
#include <QStringList>

#include "host/reports/report.h"
#include "host/status.h"

namespace host {

class tCursor;

class ReportTemplate {
 public:
  // Reads the template text; false with a reason when it names no table or its
  // record markers do not pair up.
  bool parse(const QString& text);
  QString tableName() const { return tableName_; }

  // Renders every visible record of the open cursor (from the first) into one HTML
  // document, values filling their placeholders on every page. False with a reason
  // when a placeholder names neither a value nor a field of the table,
  // the table holds no record (NotFound), or it cannot be read (Io); the cursor is
  // left on some record of the table.
  bool render(tCursor& cursor, QString* html, const QList<ReportValue>& values = {});

  Status lastError() const { return error_; }

 private:
  QString tableName_;
  QString head_;    // before the record part
  QString record_;  // repeated per record
  QString tail_;    // after the record part
  Status error_;
};

}  // namespace host
