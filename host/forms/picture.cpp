#include "host/forms/picture.h"

#include <QRegularExpression>

namespace host {

Picture::Picture(const QString& text) : text_(text) {
  if (text.isEmpty()) {
    kind_ = Kind::None;
  } else if (text == QLatin1String("*!")) {
    kind_ = Kind::Upper;
  } else {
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
    case Kind::Upper:
      // Character by character, so the length never changes (QString::toUpper would
      // turn one character into two for some letters).
      for (QChar& c : *text) c = c.toUpper();
      return true;
    case Kind::Digits:
      for (int i = 0; i < text->size(); ++i) {
        if (!text->at(i).isDigit() || i >= maxDigits_) {
          if (reason) {
            *reason = text->at(i).isDigit() ? QStringLiteral("takes at most %1 digits").arg(maxDigits_)
                                            : QStringLiteral("takes digits only (\"%1\" refused)").arg(text->at(i));
          }
          text->truncate(i);
          return false;
        }
      }
      return true;
  }
  return true;
}

PictureValidator::PictureValidator(const Picture& picture, int maxLength, QObject* parent)
    : QValidator(parent), picture_(picture), maxLength_(maxLength) {}

QValidator::State PictureValidator::validate(QString& input, int& pos) const {
  QString text = input;
  if (!picture_.apply(&text, nullptr)) return Invalid;
  if (maxLength_ > 0 && text.size() > maxLength_) return Invalid;
  input = text;
  pos = qMin(pos, int(input.size()));
  return Acceptable;
}

QString tooLongReason(const QString& field, int maxLength) {
  return QStringLiteral("%1 takes at most %2 characters").arg(field).arg(maxLength);
}

}  // namespace host
