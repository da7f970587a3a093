/*
 * Splits a line into words in one pass from left to right. Words found before an unclosed quote
 * stay in the list when false is returned.
 */
#include "app/scriptline.h"

bool splitScriptLine(const QString& line, QStringList* words, QString* error) {
  words->clear();
  int i = 0;
  const int size = int(line.size());
  while (i < size) {
    while (i < size && line.at(i).isSpace()) ++i;
    // Tested only where a word starts, so a#b stays one word.
    if (i >= size || line.at(i) == QLatin1Char('#')) break;
    QString word;
    if (line.at(i) == QLatin1Char('"')) {
      ++i;
      bool closed = false;
      while (i < size) {
        const QChar c = line.at(i++);
        if (c == QLatin1Char('"')) {
          closed = true;
          break;
        }
        if (c == QLatin1Char('\\') && i < size) {
          const QChar next = line.at(i++);
          if (next == QLatin1Char('n')) {
            word += QLatin1Char('\n');
          } else if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
            word += next;
          } else {
            // An unknown escape keeps its backslash: \t gives a backslash and a t.
            word += c;
            word += next;
          }
        } else {
          word += c;
        }
      }
      if (!closed) {
        *error = QStringLiteral("a quote is not closed");
        return false;
      }
    } else {
      while (i < size && !line.at(i).isSpace()) word += line.at(i++);
    }
    // A closing quote ends the word even without a blank after it: "a"b gives a and b.
    words->append(word);
  }
  return true;
}
