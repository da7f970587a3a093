#include "app/searchlogwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/savesearchdialog.h"
#include "app/searchlists.h"
#include "host/messages/messages.h"
#include "host/searches/searchlogexport.h"
#include "host/searches/searchrunner.h"

SearchLogWindow::SearchLogWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SearchLogWindow"));
  setWindowTitle(QStringLiteral("Search Log"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("SearchLogNote"));
  note_->setWordWrap(true);
  layout->addWidget(note_);
  list_ = makeSearchTable(
      this, QStringLiteral("LogList"),
      {QStringLiteral("No."), QStringLiteral("User"), QStringLiteral("Machine"), QStringLiteral("When"),
       QStringLiteral("Kind"), QStringLiteral("Search"), QStringLiteral("Found"), QStringLiteral("Digest (SHA-256)")});
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* run = addSearchButton(buttons, QStringLiteral("RunAgain"), QStringLiteral("&Run Again"));
  QPushButton* save = addSearchButton(buttons, QStringLiteral("SaveLoggedSearch"), QStringLiteral("&Save Search..."));
  QPushButton* exportLog = addSearchButton(buttons, QStringLiteral("ExportLog"), QStringLiteral("&Export..."));
  QPushButton* refreshButton = addSearchButton(buttons, QStringLiteral("RefreshLog"), QStringLiteral("Re&fresh"));
  buttons->addStretch(1);
  QPushButton* close = addSearchButton(buttons, QStringLiteral("Close"), QStringLiteral("Close"));
  layout->addLayout(buttons);
  rowButtons_ = {run, save};
  connect(run, &QPushButton::clicked, this, &SearchLogWindow::runAgain);
  connect(save, &QPushButton::clicked, this, &SearchLogWindow::saveSelected);
  connect(exportLog, &QPushButton::clicked, this, &SearchLogWindow::exportDialog);
  connect(refreshButton, &QPushButton::clicked, this, &SearchLogWindow::refresh);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &SearchLogWindow::updateButtons);
  resize(1100, 460);
  refresh();
}

void SearchLogWindow::refresh() {
  host::SearchLog log;
  if (!log.entries(0, &entries_)) {
    entries_.clear();
    note_->setText(QStringLiteral("The search log cannot be read: %1").arg(log.lastError().message()));
  } else if (entries_.isEmpty()) {
    note_->setText(QStringLiteral("No search has been logged in this catalogue yet."));
  } else {
    note_->setText(QStringLiteral("%1 searches, newest first. The digest is SHA-256 of the IDs found, in "
                                  "ascending order, one a line.")
                       .arg(entries_.size()));
  }
  QList<QStringList> rows;
  for (const host::SearchLogEntry& entry : entries_) {
    QStringList row = host::searchLogRow(entry);
    row[3] = localTimeText(entry.time);
    row[4] = searchKindText(entry.kind);
    rows << row;
  }
  fillSearchTable(list_, rows);
  updateButtons();
}

bool SearchLogWindow::selected(host::SearchLogEntry* entry) const {
  const int row = selectedRow(list_);
  if (row < 0 || row >= entries_.size()) return false;
  *entry = entries_[row];
  return true;
}

void SearchLogWindow::updateButtons() {
  const bool any = selectedRow(list_) >= 0;
  for (QPushButton* button : rowButtons_) button->setEnabled(any);
}

void SearchLogWindow::runAgain() {
  host::SearchLogEntry entry;
  if (!selected(&entry)) return;
  close();
  QString failure;
  if (!host::SearchRunner::run(entry.kind, entry.text, &failure))
    host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("The search could not run again:\n%1").arg(failure));
}

void SearchLogWindow::saveSelected() {
  host::SearchLogEntry entry;
  if (!selected(&entry)) return;
  askToSaveSearch(this, entry.kind, entry.text);
}

bool SearchLogWindow::exportTo(const QString& path, QString* message) {
  host::SearchLog log;
  QList<host::SearchLogEntry> entries;
  host::Status error;
  if (!log.entries(0, &entries)) {
    error = log.lastError();
  } else if (host::exportSearchLog(entries, path, &error)) {
    *message = QStringLiteral("Wrote %1 entries of the search log to\n%2")
                   .arg(entries.size())
                   .arg(QDir::toNativeSeparators(path));
    return true;
  }
  *message = QStringLiteral("Could not export the search log:\n%1\nNo file was written.").arg(error.message());
  return false;
}

void SearchLogWindow::exportDialog() {
  const QString suggested = QDir::home().filePath(QStringLiteral("search-log.csv"));
  auto* dialog = new QFileDialog(this, QStringLiteral("Export Search Log"), suggested,
                                 QStringLiteral("CSV files (*.csv);;Excel workbooks (*.xlsx)"));
  dialog->setObjectName(QStringLiteral("FileDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->selectFile(suggested);
  connect(dialog, &QFileDialog::fileSelected, this, [this, dialog](QString path) {
    const bool xlsx = dialog->selectedNameFilter().contains(QStringLiteral("xlsx"));
    if (QFileInfo(path).suffix().isEmpty()) path += xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    QString message;
    const bool ok = exportTo(path, &message);
    auto* box = new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning,
                                QStringLiteral("Export Search Log"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("TransferResult"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
  dialog->open();
}
