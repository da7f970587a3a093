#pragma once
// MainWindow: the host's main window. Forms are child windows in its MDI area; it
// has a tool bar (hidden by hideToolBar), a status line for the modules' message()
// texts, File > Run Script... to run a script by name (WORKPREP), File > Print to
// PDF Folder..., the host's print setting (printsettings.h), File > Export...,
// Import Documents... and Back Up Catalogue... (transfermenu.h), and Edit > Delete
// Document (Ctrl+Del), which deletes the active form's master record with its
// linked rows (host/forms/masterdeletion.h) while that form is in edit mode on a
// record, and is greyed otherwise. It is the
// forms runtime's FormHost while it lives. Closing it closes the open forms first;
// one that refuses (a row the table refuses) keeps the window open.

#include <QMainWindow>
#include <functional>

#include "host/forms/formhost.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace host {
class FormRuntime;
}
class QToolBar;

class MainWindow : public QMainWindow, public host::FormHost {
  Q_OBJECT
 public:
  MainWindow();
  ~MainWindow() override;

  // host::FormHost
  QMdiArea* formArea() override { return area_; }
  void maximizeApplication() override;
  void hideToolBar() override;
  void quitApplication() override;
  void hint(const QString& text) override;

  // What ending the application does; quits the event loop unless replaced.
  void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

  void showStatus(const QString& text);  // the modules' status line
  QString statusText() const;
  QToolBar* toolBar() const { return toolBar_; }
  // Sends every print into folder as a PDF ("" = the default printer) and keeps the
  // choice for later sessions.
  void setPdfFolder(const QString& folder);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void runScriptDialog();
  void choosePdfFolder(bool checked);
  QMenu* editMenu();
  void addDeleteDocument();
  // The runtime of the form in the active child window, or nullptr.
  host::FormRuntime* activeForm() const;
  void followActiveForm(QMdiSubWindow* window);
  void updateDeleteDocument();

  QMdiArea* area_;
  QToolBar* toolBar_;
  QLabel* status_;
  QAction* printToPdf_;
  QAction* deleteDocument_ = nullptr;
  QMetaObject::Connection activeFormState_;
  std::function<void()> quitHandler_;
};
