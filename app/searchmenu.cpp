#include "app/searchmenu.h"

#include <QAction>
#include <QMenu>

#include "app/savesearchdialog.h"
#include "app/searcheswindow.h"
#include "app/searchlogwindow.h"
#include "host/forms/form.h"
#include "host/messages/messages.h"
#include "host/searches/criteriatext.h"
#include "search/finder.h"

namespace {

const QString kFinderForm = QStringLiteral("Finder.FDL");

host::Form* openFinder() {
  for (host::Form* form : host::openForms())
    if (form->fileName().compare(kFinderForm, Qt::CaseInsensitive) == 0) return form;
  return nullptr;
}

template <typename Window>
Window* bringForward(QPointer<Window>& window, QWidget* parent) {
  if (!window) window = new Window(parent);
  window->refresh();
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace

SearchMenu::SearchMenu(QWidget* window, QMenu* edit, QMenu* view) : QObject(window), window_(window) {
  edit->addSeparator();
  QAction* searches = edit->addAction(QStringLiteral("Searc&hes..."), this, [this] { showSearches(); });
  searches->setObjectName(QStringLiteral("Searches"));
  searches->setToolTip(QStringLiteral("The saved searches, yours and the team's: run, rename or delete them"));
  saveSearch_ = edit->addAction(QStringLiteral("Sa&ve Search..."), this, [this] { saveFinderCriteria(); });
  saveSearch_->setObjectName(QStringLiteral("SaveSearch"));
  saveSearch_->setToolTip(QStringLiteral("Save FINDER's criteria under a name, as yours or the team's"));
  view->addSeparator();
  QAction* log = view->addAction(QStringLiteral("Search &Log"), this, [this] { showSearchLog(); });
  log->setObjectName(QStringLiteral("SearchLog"));
  log->setToolTip(QStringLiteral("Every search run in this catalogue: who, when, what and how many were found"));
  host::addFormObserver(this);
  connect(edit, &QMenu::aboutToShow, this, &SearchMenu::updateSaveSearch);
  updateSaveSearch();
}

SearchMenu::~SearchMenu() { host::removeFormObserver(this); }

SearchesWindow* SearchMenu::showSearches() { return bringForward(searches_, window_); }

SearchLogWindow* SearchMenu::showSearchLog() { return bringForward(log_, window_); }

bool SearchMenu::saveFinderCriteria() {
  host::Form* finder = openFinder();
  if (!finder) {
    host::message(QStringLiteral("Save Search saves FINDER's criteria: open FINDER (Find on the record form) first"));
    return false;
  }
  host::CriteriaPairs criteria;
  for (const QString& name : search::criteriaFieldNames()) {
    const QVariant value = finder->value(name);
    if (!search::isBlank(value)) criteria.append({name, value.toString()});
  }
  if (criteria.isEmpty()) {
    host::message(QStringLiteral("FINDER's criteria are all blank: there is nothing to save"));
    return false;
  }
  askToSaveSearch(window_, host::SearchKind::Criteria, host::criteriaText(criteria));
  return true;
}

void SearchMenu::formOpened(host::Form&) { updateSaveSearch(); }

void SearchMenu::formClosed(host::Form& form) {
  // The closing form is still among the open ones.
  saveSearch_->setEnabled(openFinder() && &form != openFinder());
}

void SearchMenu::updateSaveSearch() { saveSearch_->setEnabled(openFinder() != nullptr); }
