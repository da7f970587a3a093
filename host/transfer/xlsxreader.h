#pragma once
// XlsxReader: the rows of one sheet of an XLSX workbook (a zip of XML parts, read
// with minizip and QXmlStreamReader), each cell as the spreadsheet shows it: text
// from the shared strings or inline in the cell, a number as written ("1993", not
// "1993.0"), a number whose format is a date as that date ("1998-03-15", from the
// serial number by the workbook's 1900 or 1904 date system), TRUE or FALSE. A row
// gets one value per column up to its last cell, "" where a cell is empty or left
// out; each row carries the number the spreadsheet shows beside it, so rows that
// are left out keep the numbering.
//
// The sheet is the first of the workbook or the one named. Its XML is unpacked into
// memory once and read again by rewind(). False returns keep the reason in error().

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

namespace host {

class XlsxReader {
 public:
  // Opens the workbook at path and its sheet (the first when sheet is "").
  bool open(const QString& path, const QString& sheet);
  // Starts again at the sheet's first row.
  void rewind();
  // The next row with a cell in it; false at the end (atEnd()) or on a fault.
  bool next(QStringList* values, qint64* row);
  bool atEnd() const { return atEnd_; }
  const QString& error() const { return error_; }
  // How far the reading has come through the sheet's XML, and its size.
  qint64 position() const { return xml_.characterOffset(); }
  qint64 size() const { return sheet_.size(); }

 private:
  bool fail(const QString& message);
  QString cellText(const QString& type, const QString& style, const QString& value) const;

  QByteArray sheet_;
  QXmlStreamReader xml_;
  QStringList sharedStrings_;
  QList<bool> dateStyles_;  // per cell style: whether its number format shows a date
  bool date1904_ = false;
  bool atEnd_ = false;
  qint64 lastRow_ = 0;
  QString error_;
};

}  // namespace host
