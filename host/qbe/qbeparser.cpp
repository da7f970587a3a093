/*
 * Turns the query text into images in one pass and stops at the first error, reported with its
 * line number. parseQuery gathers each run of non-blank lines together with their numbers;
 * parseBlock splits these into cells and checks their shape, and parseCell separates marks from
 * criterion. addBlock then widens the last image or starts a new one, so the order of the blocks
 * matters. The caller's QbeQuery is written only once the whole text has parsed.
 */
#include "host/qbe/internal/qbeparser.h"

#include "host/criteria/criterionparser.h"
#include "host/session.h"

namespace host::qbe {

namespace {

// The reason is filled in after the line number, so a "%1" inside it is not taken for a
// placeholder here.
Status syntaxError(int line, const QString& reason) {
  return {StatusCode::Syntax, QStringLiteral("Line %1: %2").arg(line).arg(reason)};
}

// The word must be alone on its line, blanks aside: " query " matches, "Query x" does not.
bool isWord(const QString& line, const char* word) {
  return line.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Splits an image line at "|" outside double quotes; the piece after the final bar
// (only blanks) is dropped.
bool splitCells(const QString& line, int lineNumber, QStringList* cells, Status* error) {
  // With this check passed and the quotes balanced, only blanks can be left in cell after the
  // loop, and the result holds at least one cell. parseBlock relies on that when it takes
  // header.first().
  if (!line.trimmed().endsWith(QLatin1Char('|'))) {
    *error = syntaxError(lineNumber, QStringLiteral("a table image line ends with \"|\""));
    return false;
  }
  QStringList result;
  QString cell;
  bool inQuote = false;
  for (const QChar c : line) {
    if (c == QLatin1Char('"')) inQuote = !inQuote;  // "" inside quotes toggles twice
    // Quotes stay in the cell text because the criterion still needs them. "T | A | B |" gives
    // three cells; a bar within quotes is added to the cell like any other character.
    if (c == QLatin1Char('|') && !inQuote) {
      result << cell;
      cell.clear();
    } else {
      cell += c;
    }
  }
  if (inQuote) {
    *error = syntaxError(lineNumber, QStringLiteral("a double quote is not closed"));
    return false;
  }
  *cells = result;
  return true;
}

// Needs at least one letter, digit or underscore after the leading one: "_join1" passes, "_" and
// "_a-b" do not.
bool isExampleElement(const QString& word) {
  if (word.size() < 2 || word[0] != QLatin1Char('_')) return false;
  for (qsizetype i = 1; i < word.size(); ++i) {
    if (!word[i].isLetterOrNumber() && word[i] != QLatin1Char('_')) return false;
  }
  return true;
}

// Reads the marks at the start of a cell, then takes the rest as its criterion.
bool parseCell(const QString& text, int lineNumber, const QString& field, QbeCell* out, Status* error) {
  QbeCell cell;
  QString rest = text.trimmed();
  // Takes one word per pass and stops at the first that is no mark, leaving it in rest. "Check
  // _join1, >5" sets check, then example "_join1" (the comma is cut from the word and skipped with
  // it), and leaves ">5" as the criterion.
  while (!rest.isEmpty()) {
    qsizetype end = rest.indexOf(QLatin1Char(' '));
    if (end < 0) end = rest.size();
    QString word = rest.left(end);
    // "_x, criterion": the example element ends at the comma of ", ".
    const bool commaAfter = word.endsWith(QLatin1Char(',')) && end < rest.size();
    if (commaAfter) word.chop(1);
    if (word.compare(QLatin1String("Check"), Qt::CaseInsensitive) == 0) {
      cell.check = true;
    } else if (isExampleElement(word) && cell.example.isEmpty()) {
      // The first example element is kept; a second one fails the condition above, ends the marks
      // and becomes part of the criterion.
      cell.example = word;
    } else {
      break;
    }
    rest = rest.mid(end).trimmed();
  }
  cell.criterion = rest;
  cell.line = lineNumber;
  // The parsed form is dropped: this call only finds syntax errors while the line number is at
  // hand. The cell keeps the text, which is translated once the field's type is known.
  ParsedCriterion parsed;
  Status reason;
  if (!parseCriterion(cell.criterion, &parsed, &reason)) {
    *error = syntaxError(lineNumber, QStringLiteral("field %1: %2").arg(field, reason.message()));
    return false;
  }
  *out = cell;
  return true;
}

// One block of lines: a header and its rows.
bool parseBlock(const QStringList& lines, const QList<int>& numbers, QbeTableImage* out, Status* error) {
  QStringList header;
  if (!splitCells(lines.first(), numbers.first(), &header, error)) return false;
  QbeTableImage image;
  image.line = numbers.first();
  image.tableName = header.first().trimmed();
  if (image.tableName.isEmpty()) {
    *error = syntaxError(image.line, QStringLiteral("a table image starts with a table name"));
    return false;
  }
  if (header.size() < 2) {
    *error = syntaxError(image.line, QStringLiteral("the image of %1 names no field").arg(image.tableName));
    return false;
  }
  for (qsizetype i = 1; i < header.size(); ++i) {
    const QString field = header[i].trimmed();
    if (field.isEmpty()) {
      *error = syntaxError(
          image.line, QStringLiteral("column %1 of the image of %2 has no field name").arg(i).arg(image.tableName));
      return false;
    }
    image.fields << field;
    // The same line for each field at this point; the lines differ once addBlock appends a
    // continuation with its own header.
    image.fieldLines << image.line;
  }
  if (lines.size() < 2) {
    *error = syntaxError(image.line, QStringLiteral("the image of %1 has no row").arg(image.tableName));
    return false;
  }
  for (qsizetype r = 1; r < lines.size(); ++r) {
    QStringList cells;
    if (!splitCells(lines[r], numbers[r], &cells, error)) return false;
    // Equal counts are what lets the loop below pair cell f with field f - 1, and later code index
    // rows[r][f] for any f in fields.
    if (cells.size() != header.size()) {
      *error = syntaxError(numbers[r], QStringLiteral("%1 cells, but the header on line %2 has %3")
                                           .arg(cells.size())
                                           .arg(image.line)
                                           .arg(header.size()));
      return false;
    }
    if (!cells.first().trimmed().isEmpty()) {
      *error = syntaxError(
          numbers[r],
          QStringLiteral("the cell under the table name must be blank, not \"%1\"").arg(cells.first().trimmed()));
      return false;
    }
    QList<QbeCell> row;
    for (qsizetype f = 1; f < cells.size(); ++f) {
      QbeCell cell;
      if (!parseCell(cells[f], numbers[r], image.fields[f - 1], &cell, error)) return false;
      row << cell;
    }
    image.rows << row;
  }
  *out = image;
  return true;
}

// Ignores case, so "id" repeats "ID" and the block starts a second image.
bool sharesField(const QbeTableImage& a, const QbeTableImage& b) {
  for (const QString& field : b.fields) {
    if (a.fields.contains(field, Qt::CaseInsensitive)) return true;
  }
  return false;
}

// Adds a block to the images: as the continuation of the last image, or as a new one.
bool addBlock(const QbeTableImage& block, QList<QbeTableImage>* images, Status* error) {
  // After an image of T with A and B, a block of T with C widens it to A, B, C, while a block of T
  // with A starts a second image. A further block of T with C would then continue that second
  // image, since only the last one is considered.
  if (images->isEmpty() || tableIdentity(images->last().tableName) != tableIdentity(block.tableName) ||
      sharesField(images->last(), block)) {
    images->append(block);
    return true;
  }
  QbeTableImage& image = images->last();
  if (image.rows.size() != block.rows.size()) {
    *error = syntaxError(block.line, QStringLiteral("this image continues %1 from line %2 but has %3 rows, not %4")
                                         .arg(block.tableName)
                                         .arg(image.line)
                                         .arg(block.rows.size())
                                         .arg(image.rows.size()));
    return false;
  }
  // Fields, their lines and the cells of each row must grow together, or the positions in them no
  // longer match.
  image.fields << block.fields;
  image.fieldLines << block.fieldLines;
  for (qsizetype r = 0; r < image.rows.size(); ++r) image.rows[r] << block.rows[r];
  return true;
}

}  // namespace

// The prefix is matched in any case but written in one spelling, so ":priv:" and ":PRIV:" do not
// make two identities.
QString tableIdentity(const QString& name) {
  const bool priv = name.trimmed().startsWith(QLatin1String(":PRIV:"), Qt::CaseInsensitive);
  return (priv ? QStringLiteral(":PRIV:") : QString()) + Session::canonicalTableName(name);
}

bool parseQuery(const QString& text, QbeQuery* out, Status* error) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  // Index of the next line to read, from 0; messages add 1. skipBlank moves it too, through its
  // reference capture.
  qsizetype at = 0;
  const auto skipBlank = [&]() {
    while (at < lines.size() && lines[at].trimmed().isEmpty()) ++at;
  };
  skipBlank();
  if (at == lines.size() || !isWord(lines[at], "Query")) {
    *error = syntaxError(static_cast<int>(at + 1), QStringLiteral("a query text begins with \"Query\""));
    return false;
  }
  ++at;

  QbeQuery query;
  while (true) {
    skipBlank();
    // Here at equals the number of lines, which is already the number of the last line counted
    // from 1.
    if (at == lines.size()) {
      *error = syntaxError(static_cast<int>(at), QStringLiteral("the query text does not end with \"EndQuery\""));
      return false;
    }
    if (isWord(lines[at], "EndQuery")) break;
    QStringList block;
    QList<int> numbers;
    // "EndQuery" ends a block as well, so no blank line is needed between the last row and it. The
    // checks above ensure that the first line is taken, so the block is never empty.
    while (at < lines.size() && !lines[at].trimmed().isEmpty() && !isWord(lines[at], "EndQuery")) {
      block << lines[at];
      numbers << static_cast<int>(at + 1);
      ++at;
    }
    QbeTableImage image;
    if (!parseBlock(block, numbers, &image, error)) return false;
    if (!addBlock(image, &query.images, error)) return false;
  }
  // Saved before at moves on, for the message about a query without images.
  const int endLine = static_cast<int>(at + 1);
  ++at;
  skipBlank();
  if (at != lines.size()) {
    *error = syntaxError(static_cast<int>(at + 1), QStringLiteral("text after \"EndQuery\""));
    return false;
  }
  if (query.images.isEmpty()) {
    *error = syntaxError(endLine, QStringLiteral("the query has no table image"));
    return false;
  }
  *out = query;
  return true;
}

}  // namespace host::qbe
