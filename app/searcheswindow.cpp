#include "app/searcheswindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/savesearchdialog.h"
#include "app/searchlists.h"
#include "host/messages/messages.h"
#include "host/searches/searchrunner.h"

namespace {

QString whose(const host::SavedSearch& search) { return search.team ? QStringLiteral("Team") : QStringLiteral("Mine"); }

}  // namespace

SearchesWindow::SearchesWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SearchesWindow"));
  setWindowTitle(QStringLiteral("Searches"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("SearchesNote"));
  note_->setWordWrap(true);
  layout->addWidget(note_);
  list_ = makeSearchTable(this, QStringLiteral("SearchList"),
                          {QStringLiteral("Name"), QStringLiteral("Whose"), QStringLiteral("Kind"),
                           QStringLiteral("Saved by"), QStringLiteral("Saved"), QStringLiteral("Search")});
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* run = addSearchButton(buttons, QStringLiteral("RunSearch"), QStringLiteral("&Run"));
  QPushButton* rename = addSearchButton(buttons, QStringLiteral("RenameSearch"), QStringLiteral("Re&name..."));
  QPushButton* saveAs = addSearchButton(buttons, QStringLiteral("SaveSearchAs"), QStringLiteral("Save &As..."));
  QPushButton* remove = addSearchButton(buttons, QStringLiteral("DeleteSearch"), QStringLiteral("&Delete"));
  buttons->addStretch(1);
  QPushButton* close = addSearchButton(buttons, QStringLiteral("Close"), QStringLiteral("Close"));
  layout->addLayout(buttons);
  rowButtons_ = {run, rename, saveAs, remove};
  connect(run, &QPushButton::clicked, this, &SearchesWindow::runSelected);
  connect(rename, &QPushButton::clicked, this, &SearchesWindow::renameSelected);
  connect(saveAs, &QPushButton::clicked, this, &SearchesWindow::saveSelectedAs);
  connect(remove, &QPushButton::clicked, this, &SearchesWindow::deleteSelected);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &SearchesWindow::updateButtons);
  connect(list_, &QTableWidget::cellDoubleClicked, this, &SearchesWindow::runSelected);
  run->setDefault(true);
  resize(900, 420);
  refresh();
}

void SearchesWindow::refresh() {
  const int keep = selectedRow(list_);
  host::SavedSearches saved;
  QList<QStringList> rows;
  if (!saved.list(&searches_)) {
    searches_.clear();
    note_->setText(QStringLiteral("The saved searches cannot be read: %1").arg(saved.lastError().message()));
  } else if (searches_.isEmpty()) {
    note_->setText(QStringLiteral(
        "There are no saved searches yet. Save one with Edit > Save Search... while FINDER is open, or from the "
        "Search Log."));
  } else {
    note_->setText(QStringLiteral("Your own searches and the team's (%1).").arg(searches_.size()));
  }
  for (const host::SavedSearch& search : searches_) {
    rows << QStringList{
        search.name, whose(search), searchKindText(search.kind), search.savedBy, localTimeText(search.savedAt),
        search.text};
  }
  fillSearchTable(list_, rows, keep);
  updateButtons();
}

bool SearchesWindow::selected(host::SavedSearch* search) const {
  const int row = selectedRow(list_);
  if (row < 0 || row >= searches_.size()) return false;
  *search = searches_[row];
  return true;
}

void SearchesWindow::updateButtons() {
  const bool any = selectedRow(list_) >= 0;
  for (QPushButton* button : rowButtons_) button->setEnabled(any);
}

void SearchesWindow::runSelected() {
  host::SavedSearch search;
  if (!selected(&search)) return;
  // The search runs in its own window: this one steps aside.
  close();
  QString failure;
  if (!host::SearchRunner::run(search.kind, search.text, &failure))
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("The search \"%1\" could not run:\n%2").arg(search.name, failure));
}

void SearchesWindow::renameSelected() {
  host::SavedSearch search;
  if (!selected(&search)) return;
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("RenameSearch"));
  dialog->setWindowTitle(QStringLiteral("Rename Search"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QFormLayout(dialog);
  auto* name = new QLineEdit(search.name, dialog);
  name->setObjectName(QStringLiteral("SearchName"));
  name->setMaxLength(80);
  layout->addRow(QStringLiteral("&New name:"), name);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* rename = buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::AcceptRole);
  rename->setObjectName(QStringLiteral("Rename"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("Cancel"));
  layout->addRow(buttons);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  connect(rename, &QPushButton::clicked, dialog, [this, dialog, name, search] {
    host::SavedSearches saved;
    if (!saved.rename(search.name, search.team, name->text().trimmed())) {
      host::msgInfo(QStringLiteral("ERROR"),
                    QStringLiteral("The search could not be renamed:\n%1").arg(saved.lastError().message()));
      return;
    }
    dialog->accept();
    refresh();
  });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

void SearchesWindow::saveSelectedAs() {
  host::SavedSearch search;
  if (!selected(&search)) return;
  askToSaveSearch(this, search.kind, search.text, search.name, [this] { refresh(); });
}

void SearchesWindow::deleteSelected() {
  host::SavedSearch search;
  if (!selected(&search)) return;
  const QString question = QStringLiteral("Delete %1 saved search \"%2\"?")
                               .arg(search.team ? QStringLiteral("the team's") : QStringLiteral("your"), search.name);
  if (host::ask(QStringLiteral("Delete Search"), question, {QStringLiteral("Delete"), QStringLiteral("Cancel")},
                QStringLiteral("Cancel")) != QLatin1String("Delete"))
    return;
  host::SavedSearches saved;
  if (!saved.remove(search.name, search.team))
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("The search could not be deleted:\n%1").arg(saved.lastError().message()));
  refresh();
}
