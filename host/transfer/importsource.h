#pragma once
// ImportSource: the rows of a file to import, whatever the spreadsheet program saved:
// an XLSX workbook (xlsxreader.h; its first sheet or the one named), or CSV text
// (csvreader.h) in UTF-8 with or without a byte-order mark, UTF-16 with one, or
// Windows-1252 (textencoding.h), its values separated by commas, semicolons or tabs:
// the separator a first line "sep=;" names, else the one of the three that the first
// row holds most of (a comma when it holds none). Encoding and separator can be named
// instead. A DAT load file (a name ending ".dat": datreader.h) is read in the same
// encodings, found the same way (its þ is the byte FE in Windows-1252, which is no
// UTF-8), and has no separator to choose. Text that is not UTF-8 is read from a
// UTF-8 copy in a temporary file.
//
// Each row carries the number a spreadsheet shows beside it (the "sep=" line is no
// row). A workbook's row that ends before the header's last column is given empty
// values up to it, as the spreadsheet shows it. notes() says what was found that a user should know ("read as
// Windows-1252"). False returns keep the reason in error().

#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

#include "host/transfer/csvreader.h"
#include "host/transfer/datreader.h"
#include "host/transfer/xlsxreader.h"

namespace host {

class ImportSource {
 public:
  struct Options {
    QString encoding;   // "" = found from the file
    QString separator;  // "" = found from the file; ",", ";", "tab" or one character
    QString sheet;      // XLSX: "" = the first sheet
  };

  // Whether the file is an XLSX workbook (by its name, or a zip file's first bytes).
  static bool isWorkbook(const QString& path);
  // Whether the file is a DAT load file (by its name).
  static bool isLoadFile(const QString& path);

  bool open(const QString& path, const Options& options);
  // Starts again at the first row.
  bool rewind();
  bool next(QStringList* values, qint64* row);
  bool atEnd() const;
  QString error() const;
  const QStringList& notes() const { return notes_; }
  qint64 position() const;
  qint64 size() const;
  // Whether the open file is a DAT load file.
  bool readsLoadFile() const { return loadFile_; }

 private:
  bool fail(const QString& message);
  bool openText(const QString& path, const Options& options);

  std::unique_ptr<XlsxReader> workbook_;
  QFile file_;
  QTemporaryFile copy_;
  QIODevice* text_ = nullptr;
  std::unique_ptr<CsvReader> csv_;
  std::unique_ptr<DatReader> dat_;
  bool loadFile_ = false;
  char separator_ = ',';
  bool separatorLine_ = false;
  qsizetype headerWidth_ = -1;  // a workbook's: its rows end at their last cell
  QStringList notes_;
  QString error_;
};

}  // namespace host
