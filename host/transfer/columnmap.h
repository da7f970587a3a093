#pragma once
// ColumnMap: which field each column of an imported file fills. A column is matched
// by its header to a main-table field, a detail column (by its header, such as
// "Manufacturers", or by the detail field's name), or "Date" (the whole date in one
// column, read into the three date fields), comparing without regard to case and
// blanks, with or without a plural "s" ("Case Num" is CaseNum, "Manufacturer" is
// Manufacturers). A mapping file can say it instead, one line a
// column:
//
//     # comments and empty lines are skipped
//     Document Title = Title
//     Year = DateYear
//     Notes = -            (a column to leave out)
//
// Columns the mapping file does not name are matched by their headers. Nothing is
// left out silently: a column that matches nothing, two columns for one field, a
// "Date" column beside a date-part column, or a mapping line that names no field is
// refused with the reason (and the file is not imported). Matching takes time linear
// in the header's width; an import refuses a header wider than kMostColumns first.

#include <QList>
#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/store/tablestructure.h"
#include "host/transfer/cataloguelayout.h"

namespace host {

struct ColumnTarget {
  enum class Kind { Field, Detail, Date, Ignored } kind = Kind::Ignored;
  int index = -1;  // the main-table field (Field) or the detail column (Detail), from 0
};

class ColumnMap {
 public:
  // The most columns an imported file may have: as many as a spreadsheet holds
  // (XLSX: A to XFD). A wider first row is no header a user wrote.
  static constexpr qsizetype kMostColumns = 16384;

  // Reads a mapping file (see above); false with the reason and its line.
  bool readMappingFile(const QString& path, Status* error);
  // Matches the header's columns; false with the reason, which names the mapping
  // file in mapFileWords.
  bool match(const QStringList& header, const TableStructure& main, const CatalogueLayout& layout, Status* error,
             const QString& mapFileWords = QStringLiteral("a mapping file (--map)"));

  // Columns of these headers are left out unless the mapping file names them (a
  // load file's BEGDOC and ENDDOC control numbers, which the ID replaces).
  void leaveOut(const QStringList& headers);

  const QList<ColumnTarget>& targets() const { return targets_; }
  const QStringList& header() const { return header_; }
  // The column (from 0) that fills the main-table field, or -1.
  int columnOfField(int field) const;
  bool hasDateColumn() const;

 private:
  QList<QPair<QString, QString>> mapping_;  // column header, target name, as written
  QStringList header_;
  QStringList leftOut_;  // as compared
  QList<ColumnTarget> targets_;
};

}  // namespace host
