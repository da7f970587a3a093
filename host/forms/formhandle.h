#pragma once
// FormHandle: opens a form by file name and refers to it while it is open.

#include <QPointer>
#include <QString>

#include "host/forms/formobject.h"

namespace host {

class Form;

class FormHandle {
 public:
  // Opens the form registered under fileName (any case) as a child window of the
  // host and runs its open and arrive handlers. When this handle already holds an
  // open form, that form is brought forward instead. False, with nothing shown,
  // when no form of that name is registered (as a missing file would).
  bool open(const QString& fileName);
  // Closes the form as its own close() does. False when it is not open.
  bool close();
  // Runs a nested event loop until the form closes; the form that called it takes
  // no input meanwhile. Returns at once when the form is not open.
  bool wait();
  // True while the form this handle opened is open (not once it has closed).
  bool isOpen() const;
  Form* form() const;  // nullptr once the form is gone
  FormObject object(const QString& name) const;

 private:
  QPointer<Form> form_;
};

// The application and its main window.
class Application {
 public:
  void maximize();  // the host's main window takes the whole screen
};
void hideToolBar();
// The last act of the main menu's Done: closes every open form (each posts its
// changes and runs its close handler) and ends the application.
void exitApplication();

}  // namespace host
