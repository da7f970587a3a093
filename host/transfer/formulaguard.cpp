#include "host/transfer/formulaguard.h"

namespace host {

namespace {

// True when text is some apostrophes (at least `apostrophes` of them) followed by a
// character that starts a formula.
bool looksLikeFormula(const QString& text, int apostrophes) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char('\'')) ++i;
  if (i < apostrophes || i >= text.size()) return false;
  const QChar c = text[i];
  return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@');
}

}  // namespace

QString guardFormula(const QString& text) { return looksLikeFormula(text, 0) ? QLatin1Char('\'') + text : text; }

QString unguardFormula(const QString& text) { return looksLikeFormula(text, 1) ? text.mid(1) : text; }

}  // namespace host
