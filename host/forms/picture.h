#pragma once
// Field pictures: the rule a field applies to what the user types.
//   "*!"      every letter becomes upper case, any number of characters
//   "{##}"    ASCII digits 0-9 only, at most two ("{####}": four); "##" alike
//             without braces. Digits of other scripts ("٣", "３") are refused: a
//             month or a year is read as ASCII digits.
//   ""        anything
// Picture::apply reads a whole text as if it were typed; EntryRule (entryrule.h)
// joins it with the field's size and line rules for every way text comes in.

#include <QString>

namespace host {

class Picture {
 public:
  explicit Picture(const QString& text = QString());

  bool isKnown() const { return kind_ != Kind::Unknown; }
  QString text() const { return text_; }
  // The text as the field holds it once typed: letters upper-cased for "*!". False,
  // with the text up to the first refused character and a reason, when a character
  // does not fit ("takes digits only").
  bool apply(QString* text, QString* reason) const;

 private:
  enum class Kind { None, Upper, Digits, Unknown };
  QString text_;
  Kind kind_ = Kind::None;
  int maxDigits_ = 0;
};

}  // namespace host
