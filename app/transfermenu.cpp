#include "app/transfermenu.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "app/importdialog.h"
#include "app/transferlayout.h"
#include "app/transferprogress.h"
#include "host/forms/openview.h"
#include "host/session.h"
#include "host/transfer/backup.h"
#include "host/transfer/csvexport.h"
#include "host/transfer/exporter.h"
#include "records/catalogue.h"

namespace {

const QString kCsvFilter = QStringLiteral("CSV files (*.csv)");
const QString kXlsxFilter = QStringLiteral("Excel workbooks (*.xlsx)");
const QString kDatFilter = QStringLiteral("DAT load files (*.dat)");

// The lines of what was done with earlier runs' staging, below a message.
QString notesText(const QStringList& notes) {
  return notes.isEmpty() ? QString() : QStringLiteral("\n") + notes.join(QLatin1Char('\n'));
}

}  // namespace

// The pointer need not be kept: window becomes the QObject parent and deletes the object with
// itself.
void addTransferEntries(QWidget* window, QMenu* file) { new TransferMenu(window, file); }

TransferMenu::TransferMenu(QWidget* window, QMenu* file) : QObject(window), window_(window) {
  // One row makes one action, in this order on the menu. A slot named here must take no arguments
  // and return nothing.
  const struct {
    const char* name;
    const char* text;
    const char* tip;
    void (TransferMenu::*slot)();
  } entries[] = {
      {"ExportView", "&Export...", "Write the documents the record form shows to a CSV or XLSX file",
       &TransferMenu::exportDialog},
      {"ImportDocuments", "&Import Documents...", "Check a CSV file and bring its documents into the catalogue",
       &TransferMenu::importDialog},
      {"BackUpCatalogue", "&Back Up Catalogue...", "Copy every catalogue table into a new folder or .zip file",
       &TransferMenu::backupDialog},
  };
  // The loop does not stop at the first separator, so the last one wins. With none, before stays
  // null and insertAction appends at the end.
  QAction* before = nullptr;
  for (QAction* action : file->actions()) {
    if (action->isSeparator()) before = action;
  }
  for (const auto& entry : entries) {
    auto* action = new QAction(QString::fromUtf8(entry.text), window);
    action->setObjectName(QLatin1String(entry.name));
    action->setToolTip(QString::fromUtf8(entry.tip));
    // Copied by value because the table is local to the constructor and gone by the time an action
    // is triggered.
    const auto slot = entry.slot;
    connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    file->insertAction(before, action);
  }
}

bool TransferMenu::exportView(const QString& path, QString* message) {
  host::ExportSelection selection;
  // The record form's view, when it is open: Find narrows it to the hits.
  if (host::openViewFilter(records::kMainTable, &selection.filter)) selection.fromSearch = !selection.filter.isEmpty();
  host::Exporter exporter(catalogueLayout());
  qint64 rows = 0;
  {
    host::tCursor count;
    if (count.open(records::kMainTable) && count.setGenFilter(selection.filter)) rows = count.nRecords();
  }
  TransferProgress progress(window_, QStringLiteral("Exporting %1 documents...").arg(rows), rows);
  const bool ok = exporter.run(path, host::Exporter::formatOf(path), selection,
                               [&progress](qint64 done, qint64 total) { return progress.update(done, total); });
  const QString where = QDir::toNativeSeparators(path);
  const QString notes = notesText(exporter.notes());
  if (!ok) {
    *message = (exporter.cancelled() ? QStringLiteral("The export was cancelled. No file was written.")
                                     : QStringLiteral("Could not export to %1:\n%2\nNo file was written.")
                                           .arg(where, exporter.lastError().message())) +
               notes;
    return false;
  }
  *message = QStringLiteral("Exported %1 documents%2 to\n%3")
                 .arg(exporter.written())
                 .arg(selection.fromSearch ? QStringLiteral(" found by the last search") : QString(), where);
  if (host::Exporter::formatOf(path) != host::Exporter::Format::Xlsx)
    *message +=
        QStringLiteral("\nWhat produced them: %1").arg(QDir::toNativeSeparators(host::CsvExport::factsPath(path)));
  *message += notes;
  return true;
}

bool TransferMenu::backUp(const QString& destination, QString* message) {
  host::CatalogueBackup backup(catalogueLayout());
  if (!backup.make(host::Session::current().workDir(), destination)) {
    *message =
        QStringLiteral("Could not back up the catalogue:\n%1\nNo backup was made.").arg(backup.lastError().message()) +
        notesText(backup.notes());
    return false;
  }
  qint64 documents = 0;
  for (const host::BackupManifest::Table& table : backup.manifest().tables) {
    if (table.file.compare(records::kMainTable, Qt::CaseInsensitive) == 0) documents = table.records;
  }
  *message =
      QStringLiteral("Backed up %1 tables (%2 documents) into\n%3\nRestore it with: quennet init NEWFOLDER --from %3")
          .arg(backup.manifest().tables.size())
          .arg(documents)
          .arg(QDir::toNativeSeparators(destination)) +
      notesText(backup.notes());
  return true;
}

// The dialogs are opened with open(), window-modal, rather than run in a loop of
// their own: the window's event loop keeps running, so a driver script (and
// scripts/screens) goes on to fill them in and take their pictures.
void TransferMenu::askForFile(const QString& title, const QString& suggested, const QString& filters,
                              QFileDialog::Options options, const std::function<void(QString, QString)>& chosen) {
  auto* dialog = new QFileDialog(window_, title, suggested, filters);
  dialog->setObjectName(QStringLiteral("FileDialog"));
  // open() returns at once, so the dialog has to live on the heap and delete itself on closing; a
  // local one would be gone before the user could choose.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setOptions(options);
  dialog->selectFile(suggested);
  // chosen is copied into the lambda, since the caller's function object may be gone when the
  // signal comes. A dismissed dialog sends no fileSelected, so nothing is done and no box appears.
  connect(dialog, &QFileDialog::fileSelected, this,
          [dialog, chosen](const QString& path) { chosen(path, dialog->selectedNameFilter()); });
  dialog->open();
}

void TransferMenu::tell(bool ok, const QString& title, const QString& message) {
  auto* box =
      new QMessageBox(ok ? QMessageBox::Information : QMessageBox::Warning, title, message, QMessageBox::Ok, window_);
  box->setObjectName(QStringLiteral("TransferResult"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TransferMenu::exportDialog() {
  askForFile(QStringLiteral("Export"), QDir::home().filePath(QStringLiteral("documents.csv")),
             kCsvFilter + QStringLiteral(";;") + kXlsxFilter + QStringLiteral(";;") + kDatFilter, {},
             [this](QString path, const QString& filter) {
               const QString suffix = filter == kXlsxFilter  ? QStringLiteral(".xlsx")
                                      : filter == kDatFilter ? QStringLiteral(".dat")
                                                             : QStringLiteral(".csv");
               if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
                   !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) &&
                   !path.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive))
                 path += suffix;
               QString message;
               const bool ok = exportView(path, &message);
               tell(ok, QStringLiteral("Export"), message);
             });
}

void TransferMenu::importDialog() {
  auto* dialog = new ImportDialog(window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void TransferMenu::backupDialog() {
  // The time is written without a colon, which Windows does not allow in file names: at 09:17 the
  // name ends in "0917.zip".
  const QString name = QStringLiteral("Catalogue backup %1.zip")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmm")));
  askForFile(QStringLiteral("Back Up Catalogue"), QDir::home().filePath(name),
             QStringLiteral("Zip file (*.zip);;New folder (*)"), QFileDialog::DontConfirmOverwrite,
             [this](const QString& path, const QString&) {
               QString message;
               // The backup runs within this call and shows no bar, so the cursor is the only sign
               // of work. It is reset before the result is looked at, so a failure does not leave
               // it waiting.
               window_->setCursor(Qt::WaitCursor);
               const bool ok = backUp(path, &message);
               window_->unsetCursor();
               tell(ok, QStringLiteral("Back Up Catalogue"), message);
             });
}
