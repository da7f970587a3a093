#pragma once
// The File menu's catalogue entries: New Catalogue... (made as `quennet init` makes
// one, then opened), Open Catalogue..., Open Recent (the last few opened, kept in the
// user's settings; one that is gone is said and offered for removal) and Close
// Catalogue. Opening goes the way start-up goes: the start-up check (startupcheck.h),
// KICKOFF, then the search index upkeep (indexupkeep.h); a catalogue that cannot be
// opened is said in a box and leaves the window usable. Closing closes every form, list
// and search window, releases the private folder and shows in the form area a page that
// offers New and Open. The private folder stays the one the session was given.

#include <QObject>
#include <QString>

class MainWindow;
class QAction;
class QMenu;
class QStackedWidget;
class QWidget;

class CatalogueMenu : public QObject {
  Q_OBJECT
 public:
  // Adds the entries at the top of file; the window's form area moves onto a page of
  // its own beside the page shown while no catalogue is open.
  CatalogueMenu(MainWindow* window, QMenu* file);

  // Start-up's way in: the session already points at the catalogue (useCatalogue);
  // runs the start-up check and KICKOFF. False, having said why, when it cannot go on.
  bool start();
  // Opens catalogue (a folder or a server target) in place of the one open. False,
  // having said why, when it is not opened.
  bool open(const QString& catalogue);
  // Makes a catalogue there (demoCount demo documents) and opens it. False, having said
  // why, when it could not be made or opened.
  bool make(const QString& catalogue, int demoCount);
  // Closes the open catalogue. False when a form keeps a change the user did not drop.
  bool close();
  bool isOpen() const { return open_; }
  // The window with no catalogue: the page that offers New and Open.
  void showClosed();

  // The dialogs behind the entries, opened without waiting for the answer.
  void newCatalogueDialog();
  void openCatalogueDialog();
  void openRecent(const QString& catalogue);

 private:
  void fillRecentMenu();
  QWidget* makeClosedPage();
  void setOpen(bool open);
  void sayFailure(const QString& text);

  MainWindow* window_;
  QMenu* file_;
  QMenu* recent_ = nullptr;
  QAction* close_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QList<QAction*> own_;  // the entries that work with no catalogue open
  bool open_ = false;
  QString catalogue_;  // as the user named it, for the recent list
};
