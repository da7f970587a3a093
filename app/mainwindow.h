#pragma once
// MainWindow: the host's main window. Forms are child windows in its MDI area; it
// has a tool bar (hidden by hideToolBar), a status line for the modules' message()
// texts, File > New, Open, Open Recent and Close Catalogue (cataloguemenu.h), the Help
// menu (helpmenu.h), File > Run Script... to run a script by name (WORKPREP), File > Print to
// PDF Folder..., the host's print setting (printsettings.h), File > Export...,
// Import Documents... and Back Up Catalogue... (transfermenu.h), Edit > Cancel Change
// (Esc), which drops what the active form has not yet saved, Edit > Delete Document
// (Ctrl+Del), which deletes the active form's master record with its linked rows
// (host/forms/masterdeletion.h) while that form is in edit mode on a record, and is
// greyed otherwise (in a text field Ctrl+Del deletes a word instead); the record moves
// and Go to Document (Ctrl+G; recordmenu.h); Edit > Show as List (Ctrl+L, and a button of the Records tool
// bar, which hideToolBar leaves; listcommand.h): the list of the records the record
// form shows; View > Zoom In, Zoom Out and Actual Size (Ctrl++, Ctrl+-,
// Ctrl+0), which scale every form and are kept for the next session (viewzoom.h);
// Edit > Searches... and Save Search..., View > Search Log (searchmenu.h);
// Window > the open forms and the record lists open beside them, Cascade, Tile, and the next and previous form
// (Ctrl+Tab or Ctrl+F6, with Shift back). It is the forms runtime's FormHost while it lives and restores the kept zoom
// when made. Closing it closes the open forms first; one with a change that cannot be saved asks whether to drop it,
// and keeps the window open when the user keeps the change.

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
class FindAnywhereCommand;
class FindAnywhereDialog;
class TermReportDialog;
class CatalogueMenu;
class HelpMenu;
class ListCommand;
class RecordMenu;
class SearchMenu;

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
  // Edit > Find Anywhere... (Ctrl+Shift+F): its dialog, opened or brought forward.
  FindAnywhereDialog* findAnywhere();
  // Edit > Search Term Report...: its dialog, opened or brought forward.
  TermReportDialog* searchTermReport();
  // Draws every form at percent (kept within the zoom steps) and keeps it for later
  // sessions.
  void setZoomPercent(int percent);
  SearchMenu* searchMenu() const { return searchMenu_; }
  CatalogueMenu* catalogueMenu() const { return catalogueMenu_; }
  HelpMenu* helpMenu() const { return helpMenu_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void runScriptDialog();
  void choosePdfFolder(bool checked);
  QMenu* editMenu();
  void addCancelChange();
  void addDeleteDocument();
  // The runtime of the form in the active child window, or nullptr.
  host::FormRuntime* activeForm() const;
  void followActiveForm(QMdiSubWindow* window);
  void updateDeleteDocument();
  void addListCommands();
  // A Window menu entry that brings the list window back in front.
  void addListEntry(QWidget* list);
  void addFullTextCommands(QToolBar* records);
  void buildViewMenu();
  void updateZoomActions();
  void buildWindowMenu();
  void listOpenForms();
  void cascadeForms();
  // Brings the next (1) or previous (-1) form that takes input to the front.
  void activateNeighbourForm(int direction);

  QMdiArea* area_;
  QToolBar* toolBar_;
  QLabel* status_;
  QAction* printToPdf_;
  QAction* deleteDocument_ = nullptr;
  QMetaObject::Connection activeFormState_;
  ListCommand* listCommand_ = nullptr;
  FindAnywhereCommand* findAnywhere_ = nullptr;
  RecordMenu* recordMenu_ = nullptr;  // the Edit menu's record moves and Go to Document
  QMenu* viewMenu_ = nullptr;
  SearchMenu* searchMenu_ = nullptr;        // saved searches and the search log (searchmenu.h)
  CatalogueMenu* catalogueMenu_ = nullptr;  // File > New, Open, Open Recent, Close Catalogue
  HelpMenu* helpMenu_ = nullptr;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QList<QAction*> formEntries_;  // the Window menu's list of open forms
  std::function<void()> quitHandler_;
};
