#pragma once
// MainWindow: the host's main window. Forms are child windows in its MDI area; it
// has a tool bar (hidden by hideToolBar), a status line for the modules' message()
// texts, File > Run Script... to run a script by name (WORKPREP) and File > Print to
// PDF Folder..., the host's print setting (printsettings.h), and Edit > Show as List
// (Ctrl+L, and a button of the Records tool bar, which hideToolBar leaves): the list
// of the records the active record form shows (recordlists.h). It is the
// forms runtime's FormHost while it lives. Closing it closes the open forms first;
// one that refuses (a row the table refuses) keeps the window open.

#include <QMainWindow>
#include <functional>

#include "host/forms/formhost.h"

class QAction;
class QLabel;
class QMdiArea;
class QToolBar;
class ListCommand;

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
  // Edit > Show as List: opens the list of the records the record form shows, or
  // brings it forward. False, having said why, when no open form offers a list.
  bool showAsList();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void runScriptDialog();
  void choosePdfFolder(bool checked);
  void addListCommands();

  QMdiArea* area_;
  QToolBar* toolBar_;
  QLabel* status_;
  QAction* printToPdf_;
  ListCommand* listCommand_ = nullptr;
  std::function<void()> quitHandler_;
};
