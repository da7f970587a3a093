#pragma once
// RecordKeys: the keys that move a form's view of its master table, wherever on the
// form the keyboard is (a field, a several-lines field, a detail grid): PageDown and
// PageUp the next and previous record, Ctrl+End and Ctrl+Home the last and first.
// They move as the form's own operations do: what is pending is posted first, and a
// refused post keeps the user on the record. A form that waits takes none of them.
//
// Owned by the form's runtime; it watches the key presses of the application and
// takes only those meant for a widget of its form's page.

#include <QObject>
#include <QPointer>

class QWidget;

namespace host {

class Form;

class RecordKeys : public QObject {
 public:
  RecordKeys(Form* form, QWidget* page, QObject* parent);
  ~RecordKeys() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Form* form_;
  QPointer<QWidget> page_;
};

}  // namespace host
