#pragma once
// A reference to one named object of an open form: read and set its value, and for a
// pick list set its data source. Invalid when no such object or the form closed.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace host {

class FormObject {
 public:
  FormObject() = default;
  explicit FormObject(QWidget* widget);

  bool isValid() const { return !widget_.isNull(); }
  QString name() const;
  // A field's text (null when blank), a text object's text, a button's caption.
  QVariant value() const;
  // Sets a field's value as the user would see it (pictures apply). False when the
  // object holds no value or the value is refused; the reason is in errorText().
  bool setValue(const QVariant& value);
  // "[Table.Field]": the list takes the values of that column, now and each time it
  // opens; a missing or empty table gives an empty list.
  bool setDataSource(const QString& source);
  // The text shown when the pointer rests on the object; false when it is gone.
  bool setToolTip(const QString& text);
  QStringList entries() const;  // a pick list's entries
  QWidget* widget() const { return widget_; }
  // The widget that takes the user's typing: a field's edit area (line, lines or
  // drop-down); the object's own widget for anything else. For Qt Test and the driver.
  QWidget* editor() const;
  QString errorText() const { return error_; }

 private:
  QPointer<QWidget> widget_;
  QString error_;
};

}  // namespace host
