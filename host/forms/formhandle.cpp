/*
 * Ties a handler's reference to a form to that form's runtime. Opening makes the form through
 * FormRegistry and has its runtime show it; waiting parks the caller in a nested event loop until
 * the runtime reports the form closed. A handle holds only a weak pointer, so its calls check both
 * that the form exists and that it is open. The functions at the end pass application-wide
 * requests to the installed FormHost.
 */
#include "host/forms/formhandle.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "host/forms/form.h"
#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"

namespace host {

bool FormHandle::open(const QString& fileName) {
  if (form_ && form_->runtime()->isOpen()) {
    form_->runtime()->bringForward();
    return true;
  }
  Form* form = FormRegistry::instance().createForm(fileName);
  if (!form) return false;
  // Set before show(), which runs the form's open and arrive handlers; one that uses this handle
  // must find the form in it.
  form_ = form;
  form->runtime()->show();
  return true;
}

bool FormHandle::isOpen() const { return form_ && form_->runtime()->isOpen(); }

Form* FormHandle::form() const { return form_.data(); }

bool FormHandle::close() {
  if (!form_ || !form_->runtime()->isOpen()) return false;
  return form_->runtime()->close();
}

bool FormHandle::wait() {
  if (!form_ || !form_->runtime()->isOpen()) return false;
  // A copy, since handlers run by the nested loop can point this handle at another form.
  QPointer<Form> awaited = form_;
  Form* caller = FormRuntime::runningForm();
  QPointer<QWidget> callerWindow = (caller && caller != awaited) ? caller->runtime()->window() : nullptr;
  QPointer<Form> waiter = (caller && caller != awaited) ? caller : nullptr;
  if (callerWindow) callerWindow->setEnabled(false);
  if (waiter) waiter->runtime()->setAwaited(awaited);
  QEventLoop loop;
  QObject::connect(awaited->runtime(), &FormRuntime::closed, &loop, &QEventLoop::quit);
  // A form destroyed without closing emits no closed(), and the loop would never end.
  QObject::connect(awaited, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (awaited && awaited->runtime()->isOpen()) {
    notifyWaitStarted(*awaited);
    loop.exec();
  }
  // Needed when the form closed behind another: handBackActivation, which also ends the wait, runs
  // only for a child window in front.
  if (waiter) waiter->runtime()->setAwaited(nullptr);
  if (callerWindow) callerWindow->setEnabled(true);
  return true;
}

FormObject FormHandle::object(const QString& name) const {
  if (!form_ || !form_->runtime()->isOpen()) return FormObject();
  return form_->object(name);
}

void Application::maximize() {
  if (FormHost* host = formHost()) host->maximizeApplication();
}

void hideToolBar() {
  if (FormHost* host = formHost()) host->hideToolBar();
}

void exitApplication() {
  // A form that refuses to close (a row the table refuses, already shown to the
  // user) keeps the application running, so nothing typed is lost.
  if (!closeAllForms()) return;
  if (FormHost* host = formHost()) {
    host->quitApplication();
  } else {
    QCoreApplication::quit();
  }
}

}  // namespace host
