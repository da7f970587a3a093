/*
 * Builds a running program around each window test and takes it down again. SetUp() makes a demo
 * catalogue of 40 records, in a folder or on the test server, points the session at it, registers
 * the modules, runs WORKPREP and only then shows the main window. Tests open forms through handles
 * that the fixture keeps, press buttons with push() and call settle() before they look at the
 * result. TearDown() closes the forms before the window that holds them.
 */
#include "tests/app/window/windowfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextStream>

#include "app/initcommand.h"
#include "app/modules.h"
#include "app/viewzoom.h"
#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "host/forms/zoom.h"
#include "host/session.h"
#include "host/tables/storechoice.h"
#include "servercatalogue.h"

namespace windowtest {

// processEvents() alone leaves deferred deletes waiting when called outside an event loop, so they
// are sent by hand. Three rounds let events posted by earlier ones run too.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The first button whose object name or caption matches is taken. click() does nothing on a
// disabled button, yet the result is still true.
bool push(host::Form& form, const QString& name) {
  const QList<QPushButton*> buttons = form.page()->findChildren<QPushButton*>();
  for (QPushButton* button : buttons) {
    if (button->objectName() == name || button->text() == name) {
      button->click();
      return true;
    }
  }
  ADD_FAILURE() << form.fileName().toStdString() << " has no button " << name.toStdString();
  return false;
}

void WindowTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  viewzoom::savePercent(100);
  host::setFormZoomPercent(100);
  QString catalogue = folder_.filePath(QStringLiteral("catalogue"));
  const bool onServer = qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server");
  if (onServer) {
    if (!host::testing::ServerCatalogue::serverRuns())
      GTEST_SKIP() << "No test server for the server store's run: scripts/test starts one";
    serverSchemas_ = host::testing::ServerCatalogue::chooseProgramSchemas(QStringLiteral("win"));
    catalogue = qEnvironmentVariable("QUENNET_TEST_SERVER");
    // init puts the report template into the folder the program runs in.
    ASSERT_TRUE(QDir().mkpath(folder_.filePath(QStringLiteral("run"))));
    ASSERT_TRUE(QDir::setCurrent(folder_.filePath(QStringLiteral("run"))));
  }
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  ASSERT_EQ(runInitCommand({catalogue, QStringLiteral("--demo"), QStringLiteral("40")}, outStream, errStream), 0)
      << err.toStdString();
  host::Session::current().setWorkDir(onServer ? QDir::currentPath() : catalogue);
  if (onServer) {  // opened as the program opens it
    host::Status why;
    ASSERT_TRUE(host::openServerCatalogue(catalogue, &why)) << why.message().toStdString();
  }
  host::Session::current().setPrivDir(folder_.filePath(QStringLiteral("private")));
  registerModules();
  host::setMessageSink(&sink_);
  ASSERT_TRUE(host::runScript(QStringLiteral("WORKPREP")));
  window_ = std::make_unique<MainWindow>();
  window_->setQuitHandler([] {});
  window_->show();
  // Boxes recorded during the preparation are dropped, so a test sees only its own.
  sink_.clear();
}

void WindowTest::TearDown() {
  host::closeAllForms();
  settle();
  // Deletes forms that closeAllForms() left open.
  for (host::Form* form : host::openForms()) delete form;
  handles_.clear();
  window_.reset();
  settle();
  // The sink is a member of the fixture, so the host must let go of it before the fixture is
  // destroyed.
  host::setMessageSink(nullptr);
  viewzoom::savePercent(100);
  host::setFormZoomPercent(100);
  if (serverSchemas_.isEmpty()) return;
  // The host leaves the server store before its schemas are dropped.
  host::useFolderStore();
  host::testing::ServerCatalogue::drop(serverSchemas_);
}

host::Form& WindowTest::openForm(const QString& fileName) {
  auto handle = std::make_shared<host::FormHandle>();
  EXPECT_TRUE(handle->open(fileName)) << fileName.toStdString();
  handles_.append(handle);
  return *handle->form();
}

// Opens nothing: the nullptr argument only selects this lookup, which ignores case.
host::Form* WindowTest::openForm(const QString& fileName, std::nullptr_t) {
  for (host::Form* form : host::openForms())
    if (form->fileName().compare(fileName, Qt::CaseInsensitive) == 0) return form;
  return nullptr;
}

host::Form* WindowTest::activeForm() const {
  QMdiSubWindow* current = window_->formArea()->currentSubWindow();
  for (host::Form* form : host::openForms())
    if (current && form->runtime()->window() == current) return form;
  return nullptr;
}

std::string WindowTest::activeFormName() const {
  host::Form* form = activeForm();
  return form ? form->fileName().toStdString() : "(none)";
}

}  // namespace windowtest
