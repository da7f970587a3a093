#include "app/importdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/transferlayout.h"
#include "app/transferprogress.h"
#include "host/transfer/importer.h"

namespace {

// A line edit with a Browse... button beside it.
QWidget* withBrowse(QLineEdit* edit, QPushButton* browse) {
  // The row is made without a parent. Its layout makes it the parent of both widgets, and the row
  // itself passes to the dialog along with the form layout.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  layout->addWidget(browse);
  return row;
}

// Rows in a file of this size, as a guess for the progress bar of a check.
qint64 rowsGuess(const QString& path) { return QFileInfo(path).size() / 100; }

}  // namespace

ImportDialog::ImportDialog(QWidget* parent)
    : QDialog(parent),
      file_(new QLineEdit),
      map_(new QLineEdit),
      sheet_(new QLineEdit),
      dateOrder_(new QComboBox),
      skipBad_(new QCheckBox(QStringLiteral("Import only the good rows; list the refused ones"))),
      addToLists_(new QCheckBox(QStringLiteral("Add the values the lookup lists do not hold"))),
      reportView_(new QPlainTextEdit),
      check_(new QPushButton(QStringLiteral("Check"))),
      import_(new QPushButton(QStringLiteral("Import"))) {
  setObjectName(QStringLiteral("ImportDialog"));
  setWindowTitle(QStringLiteral("Import Documents"));
  file_->setObjectName(QStringLiteral("ImportFile"));
  map_->setObjectName(QStringLiteral("MapFile"));
  map_->setPlaceholderText(QStringLiteral("columns matched by their names"));
  sheet_->setObjectName(QStringLiteral("Sheet"));
  sheet_->setPlaceholderText(QStringLiteral("an XLSX workbook's first sheet"));
  dateOrder_->setObjectName(QStringLiteral("DateOrder"));
  dateOrder_->addItem(QStringLiteral("month/day/year (3/15/1998)"));
  dateOrder_->addItem(QStringLiteral("day/month/year (15/03/1998)"));
  skipBad_->setObjectName(QStringLiteral("SkipBad"));
  addToLists_->setObjectName(QStringLiteral("AddToLists"));
  reportView_->setObjectName(QStringLiteral("ImportReport"));
  reportView_->setReadOnly(true);
  reportView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  reportView_->setPlaceholderText(QStringLiteral("Check reads every row and reports what an import would do."));
  check_->setObjectName(QStringLiteral("CheckButton"));
  import_->setObjectName(QStringLiteral("ImportButton"));
  import_->setEnabled(false);

  auto* browseFile = new QPushButton(QStringLiteral("Browse..."));
  auto* browseMap = new QPushButton(QStringLiteral("Browse..."));
  connect(browseFile, &QPushButton::clicked, this, [this] {
    browse(file_, QStringLiteral("File to Import"),
           QStringLiteral("Spreadsheets and load files (*.csv *.xlsx *.txt *.dat);;CSV files (*.csv *.txt);;XLSX "
                          "workbooks (*.xlsx);;DAT load files (*.dat);;All files (*)"));
  });
  connect(browseMap, &QPushButton::clicked, this, [this] {
    browse(map_, QStringLiteral("Mapping File"), QStringLiteral("Text files (*.txt);;All files (*)"));
  });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("File:"), withBrowse(file_, browseFile));
  form->addRow(QStringLiteral("Sheet:"), sheet_);
  form->addRow(QStringLiteral("Mapping file:"), withBrowse(map_, browseMap));
  form->addRow(QStringLiteral("Dates with slashes:"), dateOrder_);
  form->addRow(QString(), skipBad_);
  form->addRow(QString(), addToLists_);

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(check_, QDialogButtonBox::ActionRole);
  buttons->addButton(import_, QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(check_, &QPushButton::clicked, this, [this] { check(); });
  connect(import_, &QPushButton::clicked, this, [this] { importFile(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(reportView_, 1);
  layout->addWidget(buttons);

  for (QLineEdit* edit : {file_, map_, sheet_}) connect(edit, &QLineEdit::textChanged, this, &ImportDialog::changed);
  connect(dateOrder_, &QComboBox::currentIndexChanged, this, &ImportDialog::changed);
  for (QCheckBox* box : {skipBad_, addToLists_}) connect(box, &QCheckBox::toggled, this, &ImportDialog::changed);
  resize(760, 520);
}

void ImportDialog::setFile(const QString& path) { file_->setText(path); }
void ImportDialog::setMapFile(const QString& path) { map_->setText(path); }
void ImportDialog::setSkipBad(bool skip) { skipBad_->setChecked(skip); }
void ImportDialog::setAddToLists(bool add) { addToLists_->setChecked(add); }
void ImportDialog::setSheet(const QString& sheet) { sheet_->setText(sheet); }
void ImportDialog::setDayFirst(bool dayFirst) { dateOrder_->setCurrentIndex(dayFirst ? 1 : 0); }
QString ImportDialog::reportText() const { return reportView_->toPlainText(); }
bool ImportDialog::canImport() const { return import_->isEnabled(); }

void ImportDialog::browse(QLineEdit* edit, const QString& title, const QString& filter) {
  // A cancelled file dialog returns an empty string, and the path already entered then stays.
  const QString chosen = QFileDialog::getOpenFileName(this, title, edit->text(), filter);
  if (!chosen.isEmpty()) edit->setText(chosen);
}

// A change of file or option calls for a new check before anything is imported.
void ImportDialog::changed() { import_->setEnabled(false); }

bool ImportDialog::run(bool dryRun) {
  host::Importer importer(catalogueLayout());
  host::Importer::Options options;
  options.mapFile = map_->text().trimmed();
  options.dryRun = dryRun;
  options.skipBad = skipBad_->isChecked();
  options.addToLists = addToLists_->isChecked();
  options.source.sheet = sheet_->text().trimmed();
  options.dateOrder = dateOrder_->currentIndex() == 1 ? host::DateOrder::DayMonth : host::DateOrder::MonthDay;
  // The report says what to choose in this dialog's words.
  options.words.mapFile = QStringLiteral("a Mapping file");
  options.words.skipBad = QStringLiteral("\"%1\"").arg(skipBad_->text());
  options.words.dateOrder.dayFirst = QStringLiteral("Dates with slashes: \"%1\"").arg(dateOrder_->itemText(1));
  options.words.dateOrder.monthFirst = QStringLiteral("Dates with slashes: \"%1\"").arg(dateOrder_->itemText(0));
  TransferProgress progress(this, dryRun ? QStringLiteral("Checking the rows...") : QStringLiteral("Importing..."),
                            dryRun ? rowsGuess(file_->text()) : report_.rowsRead);
  options.progress = [&progress](qint64 done, qint64 total) { return progress.update(done, total); };
  setCursor(Qt::WaitCursor);
  const bool ok = importer.run(file_->text().trimmed(), options);
  unsetCursor();
  report_ = importer.report();
  QString text = report_.text();
  if (report_.hasUnknownValues() && !options.addToLists)
    text += QStringLiteral("Tick \"%1\" to add them.\n").arg(addToLists_->text());
  reportView_->setPlainText(text);
  return ok;
}

bool ImportDialog::check() {
  const bool ok = run(true);
  // A file that passes with no row to import, such as one with toImport at 0, leaves Import
  // disabled although check() returns true.
  import_->setEnabled(ok && report_.toImport > 0);
  return ok;
}

bool ImportDialog::importFile() {
  // A disabled button cannot be clicked, so this guards direct callers, who get false with the
  // report unchanged.
  if (!import_->isEnabled()) return false;
  const bool ok = run(false);
  // The permission is used up whether the import succeeded or failed, so the same rows cannot be
  // imported again without a new check.
  import_->setEnabled(false);
  return ok;
}
