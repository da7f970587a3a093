// Which form is in front. The form area of the host would, on its own, bring the
// first form it holds to the front when the form in front closes (the main menu,
// over the record form and FINDER). Here the front goes back to the form the user
// came from: the one whose handler opened the closing form (FINDER after its run's
// title and wait forms close, the record form once FINDER is done), else the form
// that was in front before it.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "host/forms/formhost.h"
#include "host/forms/formruntime.h"

namespace host {

namespace {

Form* formOfWindow(const QWidget* window) {
  for (Form* form : openForms())
    if (window && form->runtime()->window() == window) return form;
  return nullptr;
}

}  // namespace

void FormRuntime::activate() {
  // The form the user can work in: a form that waits hands on to the form it awaits.
  FormRuntime* front = this;
  QList<FormRuntime*> seen;
  while (front->awaited_ && front->awaited_->runtime()->isOpen() && !seen.contains(front)) {
    seen.append(front);
    front = front->awaited_->runtime();
  }
  if (QMdiSubWindow* sub = front->subWindow_) {
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    sub->raise();
  } else if (QWidget* window = front->window_) {
    window->raise();
    window->activateWindow();
  }
  const QPointer<QWidget> focus = front->returnFocus_;
  front->returnFocus_ = nullptr;
  if (focus && focus->isVisible() && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
}

void FormRuntime::keepFocusForReturn() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && page_ && page_->isAncestorOf(focus)) returnFocus_ = focus;
}

void FormRuntime::handBackActivation() {
  if (opener_ && opener_->runtime()->isOpen()) {
    FormRuntime* opener = opener_->runtime();
    if (opener->awaited_ == form_) {
      // Its wait ends with this close: it takes input again from now, so the form
      // area lets it come to the front.
      opener->awaited_ = nullptr;
      if (QWidget* window = opener->window()) window->setEnabled(true);
    }
    opener->activate();
    return;
  }
  QMdiArea* area = subWindow_ ? subWindow_->mdiArea() : nullptr;
  if (!area) return;
  const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = history.crbegin(); it != history.crend(); ++it) {
    if (*it == subWindow_ || (*it)->isHidden()) continue;
    if (Form* form = formOfWindow(*it)) {
      form->runtime()->activate();
      return;
    }
  }
}

void activateForm(Form& form) { form.runtime()->activate(); }

}  // namespace host
