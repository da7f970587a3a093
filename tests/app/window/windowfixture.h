#pragma once
// The host's main window over a small demo catalogue made by `quennet init --demo`,
// with the user's private folder prepared by WORKPREP and every module registered:
// forms open in the window's form area as they do for a user. Boxes are recorded and
// dismissed at once; the zoom is 100 % and no zoom is kept when a test begins.
// With QUENNET_TEST_STORE=server the demo catalogue is made by `quennet init` on the
// test server instead, in a schema of the test's own, and opened as the program opens
// one; the program's folder (forms, report templates) is run/ of the temporary folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/mainwindow.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/messages/messages.h"

class QMdiSubWindow;

namespace windowtest {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the form through a handle of the test's own (as a menu would) and returns it.
  host::Form& openForm(const QString& fileName);
  // The open form of that file name; nullptr when none.
  static host::Form* openForm(const QString& fileName, std::nullptr_t);
  // The form whose window is the form area's current window; nullptr when none.
  host::Form* activeForm() const;
  std::string activeFormName() const;  // its file name, "(none)" when none

  QTemporaryDir folder_;
  QStringList serverSchemas_;  // on the server: the catalogue's and the private schema
  host::RecordingSink sink_;
  std::unique_ptr<MainWindow> window_;
  QList<std::shared_ptr<host::FormHandle>> handles_;
};

// Lets queued events run (deferred deletes, single-shot timers).
void settle();
// Pushes the button named (or captioned) name as a user's click would.
bool push(host::Form& form, const QString& name);

}  // namespace windowtest
