#pragma once
// The window's entries for saved searches and the search log:
//   Edit > Searches...      the Searches window (searcheswindow.h)
//   Edit > Save Search...   FINDER's criteria under a name (savesearchdialog.h); only
//                           while FINDER is open
//   View > Search Log       the Search Log window (searchlogwindow.h)
// Each window is opened once and brought forward when asked for again.

#include <QObject>
#include <QPointer>

#include "host/forms/formhost.h"

class QAction;
class QMenu;
class QWidget;
class SearchLogWindow;
class SearchesWindow;

class SearchMenu : public QObject, private host::FormObserver {
  Q_OBJECT
 public:
  SearchMenu(QWidget* window, QMenu* edit, QMenu* view);
  ~SearchMenu() override;

  SearchesWindow* showSearches();
  SearchLogWindow* showSearchLog();
  // Opens the Save Search dialog for the open FINDER's criteria; false, said on the
  // status line, when FINDER is not open.
  bool saveFinderCriteria();

 private:
  void formOpened(host::Form& form) override;
  void formClosed(host::Form& form) override;
  void formBroughtForward(host::Form&) override {}
  void updateSaveSearch();

  QWidget* window_;
  QAction* saveSearch_;
  QPointer<SearchesWindow> searches_;
  QPointer<SearchLogWindow> log_;
};
