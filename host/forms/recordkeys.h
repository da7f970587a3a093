#pragma once
// RecordKeys: the keys that move a form's view of its master table, wherever on the
// form the keyboard is (a field, a several-lines field, a detail grid): PageDown and
// PageUp the next and previous record, Ctrl+PageDown and Ctrl+PageUp the last and
// first. Ctrl+End and Ctrl+Home go to the last and first record too, but only where
// the keyboard is not in a text field: in one they keep their text meaning (the end
// and start of the text), as Home, End, Ctrl+Left/Right, Ctrl+Backspace and Ctrl+Del
// do; a text field takes those keys before any shortcut of the window (Ctrl+Del
// deletes a word there, not the document).
// They move as the form's own operations do: what is pending is posted first, and a
// refused post keeps the user on the record. A form that waits takes none of them.
//
// Owned by the form's runtime; it watches the key presses of the application and
// takes only those meant for a widget of its form's page.

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace host {

class Form;

class RecordKeys : public QObject {
 public:
  RecordKeys(Form* form, QWidget* page, QObject* parent);
  ~RecordKeys() override;

  // True for a widget in which the user types text (a field's edit area, a grid's
  // cell editor): its own keys keep their text meaning there.
  static bool isTextField(const QWidget* widget);
  // True for the keys a text field understands and a shortcut of the window would
  // otherwise take (Ctrl+Home/End, Home/End, Ctrl+Left/Right, Ctrl+Backspace/Del,
  // with or without Shift).
  static bool isTextKey(const QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Form* form_;
  QPointer<QWidget> page_;
};

}  // namespace host
