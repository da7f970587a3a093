#include "host/forms/recordkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "host/forms/form.h"
#include "host/forms/formruntime.h"

namespace host {

RecordKeys::RecordKeys(Form* form, QWidget* page, QObject* parent) : QObject(parent), form_(form), page_(page) {
  qApp->installEventFilter(this);
}

RecordKeys::~RecordKeys() {
  // qApp is null once the application object is gone, and then there is nothing to unhook from.
  if (qApp) qApp->removeEventFilter(this);
}

bool RecordKeys::isTextField(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
      qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
    return true;
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable();
}

bool RecordKeys::isTextKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
      return modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      return modifiers == Qt::ControlModifier;
    default:
      return false;
  }
}

bool RecordKeys::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if ((!press && event->type() != QEvent::ShortcutOverride) || !page_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != page_ && !page_->isAncestorOf(widget)) || !widget->isEnabled()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const bool inText = isTextField(widget);
  if (!press) {
    // Accepting the override hands the key to the text field as a key press, so no
    // shortcut of the window (Delete Document's Ctrl+Del) takes it from the text.
    if (!inText || !isTextKey(*key)) return false;
    key->accept();
    return true;
  }
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (inText && (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier &&
      (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
    // A one-line field leaves Ctrl+Home and Ctrl+End to its form; here they go to the
    // start and end of its text, as in a several-lines field.
    auto* line = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) line = combo->lineEdit();
    if (line) {
      const bool select = modifiers & Qt::ShiftModifier;
      key->key() == Qt::Key_Home ? line->home(select) : line->end(select);
      return true;
    }
  }
  bool (Form::*move)() = nullptr;
  if (modifiers == Qt::NoModifier && key->key() == Qt::Key_PageDown) move = &Form::nextRecord;
  if (modifiers == Qt::NoModifier && key->key() == Qt::Key_PageUp) move = &Form::priorRecord;
  if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_PageDown) move = &Form::end;
  if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_PageUp) move = &Form::home;
  if (!inText && modifiers == Qt::ControlModifier && key->key() == Qt::Key_End) move = &Form::end;
  if (!inText && modifiers == Qt::ControlModifier && key->key() == Qt::Key_Home) move = &Form::home;
  if (!move || !form_->runtime()->isOpen()) return false;
  Form* form = form_;
  form_->runtime()->dispatch([form, move] { (form->*move)(); });
  return true;
}

}  // namespace host
