#include "host/values/entrytext.h"

namespace host {

bool isLineBreak(QChar character) {
  switch (character.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

QString textEntryRefusal(const QString& field, const QString& text, bool oneLine) {
  for (const QChar c : text) {
    if (c.unicode() == 0) return field + QStringLiteral(" refuses the NUL character");
    if (oneLine && isLineBreak(c)) return field + QStringLiteral(" takes a single line: a line break is refused");
  }
  return {};
}

}  // namespace host
