/*
 * Turns a picture string into one of four kinds once, in the constructor, and then checks or
 * rewrites whole texts by that kind. apply works on the caller's string in place: upper-casing
 * replaces it, and a refused digit text is cut back to the part that fits.
 */
#include "host/forms/picture.h"

#include <QRegularExpression>

namespace host {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

Picture::Picture(const QString& text) : text_(text) {
  if (text.isEmpty()) {
    kind_ = Kind::None;
  } else if (text == QLatin1String("*!")) {
    kind_ = Kind::Upper;
  } else {
    // Both braces are optional and the count of # signs becomes the limit: "{##}" captures "##",
    // so maxDigits_ is 2. The expression is static, so it is built once for all pictures.
    static const QRegularExpression digits(QStringLiteral("^\\{?(#+)\\}?$"));
    const QRegularExpressionMatch match = digits.match(text);
    if (match.hasMatch()) {
      kind_ = Kind::Digits;
      maxDigits_ = match.captured(1).size();
    } else {
      kind_ = Kind::Unknown;
    }
  }
}

bool Picture::apply(QString* text, QString* reason) const {
  switch (kind_) {
    case Kind::None:
    case Kind::Unknown:
      return true;
    case Kind::Upper: {
      // Character by character (code points, so letters beyond the BMP too), so the
      // count of characters never changes (QString::toUpper would turn one
      // character into two for some letters).
      QString upper;
      upper.reserve(text->size());
      for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (c.isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate()) {
          // The ++i takes the low surrogate together with the high one, so the loop does not visit
          // it again.
          const char32_t letter = QChar::toUpper(QChar::surrogateToUcs4(c, text->at(++i)));
          upper += QString::fromUcs4(&letter, 1);
        } else {
          upper += c.toUpper();
        }
      }
      *text = upper;
      return true;
    }
    case Kind::Digits:
      for (qsizetype i = 0; i < text->size(); ++i) {
        // With a limit of 2, "123" stops at index 2 and leaves "12", while "1a" stops at index 1
        // and leaves "1".
        if (isAsciiDigit(text->at(i)) && i < maxDigits_) continue;
        if (reason) {
          const bool pair = text->at(i).isHighSurrogate() && i + 1 < text->size();
          *reason = isAsciiDigit(text->at(i))
                        ? QStringLiteral("takes at most %1 digits").arg(maxDigits_)
                        : QStringLiteral("takes digits 0-9 only (\"%1\" refused)").arg(text->mid(i, pair ? 2 : 1));
        }
        // The cut comes after the reason is built, because the reason quotes the refused character
        // from the text.
        text->truncate(i);
        return false;
      }
      return true;
  }
  return true;
}

}  // namespace host
