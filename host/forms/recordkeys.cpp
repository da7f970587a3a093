/*
 * Filters the key presses of the whole application and turns four of them into record moves of one
 * form. A key counts only when its target is the page or an enabled widget inside it, and the move
 * goes through the runtime's dispatch.
 */
#include "host/forms/recordkeys.h"

#include <QApplication>
#include <QKeyEvent>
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

bool RecordKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !page_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != page_ && !page_->isAncestorOf(widget)) || !widget->isEnabled()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is masked out so that the same keys on the numeric pad match too.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  bool (Form::*move)() = nullptr;
  if (modifiers == Qt::NoModifier && key->key() == Qt::Key_PageDown) move = &Form::nextRecord;
  if (modifiers == Qt::NoModifier && key->key() == Qt::Key_PageUp) move = &Form::priorRecord;
  if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_End) move = &Form::end;
  if (modifiers == Qt::ControlModifier && key->key() == Qt::Key_Home) move = &Form::home;
  if (!move || !form_->runtime()->isOpen()) return false;
  Form* form = form_;
  form_->runtime()->dispatch([form, move] { (form->*move)(); });
  // Returning true swallows the key, so the focused widget does not scroll or move its cursor as
  // well.
  return true;
}

}  // namespace host
