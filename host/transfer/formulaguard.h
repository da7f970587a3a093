#pragma once
// Text written to a CSV file that a spreadsheet would run as a formula (it begins
// with "=", "+", "-" or "@") is written with an apostrophe before it, which
// spreadsheet programs read as "this cell is text". Reading such a file back takes
// the apostrophe off again. The pair is exact for every text: a stored text that
// already begins with apostrophes before one of those characters gets one more, so
// guard then unguard gives back what was stored, and a text such as "'Tis" is left
// as it stands both ways.

#include <QString>

namespace host {

QString guardFormula(const QString& text);
QString unguardFormula(const QString& text);

}  // namespace host
