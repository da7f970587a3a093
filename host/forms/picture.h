#pragma once
// Field pictures: the rule a field applies to what the user types.
//   "*!"      every letter becomes upper case, any number of characters
//   "{##}"    digits only, at most two ("{####}": four); "##" alike without braces
//   ""        anything
// Picture::apply reads a whole text as if it were typed; PictureValidator applies
// the same rule to a QLineEdit as the user types (and, with a size, the Alpha n
// limit of the field behind it).

#include <QString>
#include <QValidator>

namespace host {

class Picture {
 public:
  explicit Picture(const QString& text = QString());

  bool isKnown() const { return kind_ != Kind::Unknown; }
  QString text() const { return text_; }
  // The text as the field holds it once typed: letters upper-cased for "*!". False,
  // with the text up to the first refused character and a reason, when a character
  // does not fit ("DateMon takes digits only").
  bool apply(QString* text, QString* reason) const;

 private:
  enum class Kind { None, Upper, Digits, Unknown };
  QString text_;
  Kind kind_ = Kind::None;
  int maxDigits_ = 0;
};

class PictureValidator : public QValidator {
 public:
  // maxLength: characters the field takes; 0 for no limit.
  PictureValidator(const Picture& picture, int maxLength, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  Picture picture_;
  int maxLength_;
};

// A clear reason for a text that does not fit: "ManuAbbrev takes at most 2 characters".
QString tooLongReason(const QString& field, int maxLength);

}  // namespace host
