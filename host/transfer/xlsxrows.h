#pragma once
// XlsxRows: a block of spreadsheet rows made ready for the workbook: text already in
// UTF-8 (each value ends in a NUL, as libxlsxwriter takes it), numbers as doubles,
// blank cells left out. It is built on one thread and handed whole to another
// (xlsxwriterthread.h), so it holds plain values and no reference to anything else.

#include <QByteArray>
#include <QStringView>
#include <vector>

namespace host {

class XlsxRows {
 public:
  struct Cell {
    int row;  // index of the row within the block
    int column;
    bool isText;
    double number;     // when !isText
    qsizetype offset;  // when isText: where the text starts in text()
  };

  void addNumber(int column, double value) { cells_.push_back({rows_, column, false, value, 0}); }
  // Leaves the cell empty when value is.
  void addText(int column, QStringView value);
  void endRow() { ++rows_; }

  int rowCount() const { return rows_; }
  const std::vector<Cell>& cells() const { return cells_; }
  const char* text(const Cell& cell) const { return text_.constData() + cell.offset; }

 private:
  std::vector<Cell> cells_;
  QByteArray text_;
  int rows_ = 0;
};

}  // namespace host
