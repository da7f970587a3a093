#pragma once
// FormHost: what the forms runtime needs from the host's main window, and
// FormObserver: who hears of forms opening and closing (the headless driver).
// The executable installs one host; without one, each form is a top-level window.
// Neither is owned by the runtime: whoever installs it removes it before it dies.

#include <QList>
#include <QString>

class QMdiArea;

namespace host {

class Form;

class FormHost {
 public:
  virtual ~FormHost() = default;
  // The area that holds the forms as child windows; nullptr for top-level windows.
  virtual QMdiArea* formArea() = 0;
  // The application's main window takes the whole screen.
  virtual void maximizeApplication() = 0;
  virtual void hideToolBar() = 0;
  // Ends the application after every form has closed (exitApplication).
  virtual void quitApplication() = 0;
  // A short hint from the host itself, such as why a keystroke was refused. Not the
  // modules' status line: it goes by without touching what message() shows.
  virtual void hint(const QString& text) = 0;
};

void setFormHost(FormHost* host);  // nullptr removes it
FormHost* formHost();

class FormObserver {
 public:
  virtual ~FormObserver() = default;
  virtual void formOpened(Form& form) = 0;          // shown, before its open handlers run
  virtual void formClosed(Form& form) = 0;          // after its close handler ran
  virtual void formBroughtForward(Form& form) = 0;  // a second open into its handle
  // A handler began to wait for the form (FormHandle::wait); the wait ends when that
  // form closes.
  virtual void waitStarted(Form& awaited) { (void)awaited; }
};

// Tells the observers that a handler waits for the form (called by FormHandle::wait).
void notifyWaitStarted(Form& awaited);

void addFormObserver(FormObserver* observer);
void removeFormObserver(FormObserver* observer);

// The open forms, oldest first.
QList<Form*> openForms();

// Brings the form to the front for the user to work in (the Window menu); a form that
// waits for another brings that one to the front instead, since only it takes input.
void activateForm(Form& form);

// Closes every open form, newest first, as their windows' close commands do. False
// when one refuses (a pending row the table refuses): that form and the older ones
// stay open, and the refusal has been shown to the user.
bool closeAllForms();

}  // namespace host
