#pragma once
// MainWindow: the host's main window. Forms are child windows in its MDI area; it
// has a tool bar (hidden by hideToolBar), a status line for the modules' message()
// texts, File > Run Script... to run a script by name (WORKPREP) and File > Print to
// PDF Folder..., the host's print setting (printsettings.h), and an Edit menu whose
// Cancel Change (Esc) drops what the active form has not yet saved. It is the
// forms runtime's FormHost while it lives. Closing it closes the open forms first;
// one with a change that cannot be saved asks whether to drop it, and keeps the
// window open when the user keeps the change.

#include <QMainWindow>
#include <functional>

#include "host/forms/formhost.h"

class QAction;
class QLabel;
class QMenu;
class QMdiArea;
class QToolBar;

namespace host {
class Form;
}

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
  // The Edit menu, for entries that act on the active form.
  QMenu* editMenu() const { return editMenu_; }
  // The form of the active child window; nullptr when none is open.
  host::Form* activeForm() const;
  // Sends every print into folder as a PDF ("" = the default printer) and keeps the
  // choice for later sessions.
  void setPdfFolder(const QString& folder);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildEditMenu();
  void cancelChange();
  void runScriptDialog();
  void choosePdfFolder(bool checked);

  QMdiArea* area_;
  QToolBar* toolBar_;
  QLabel* status_;
  QAction* printToPdf_;
  QMenu* editMenu_ = nullptr;
  std::function<void()> quitHandler_;
};
