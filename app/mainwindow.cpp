#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include "app/printsettings.h"
#include "app/transfermenu.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "host/reports/report.h"

MainWindow::MainWindow() : area_(new QMdiArea(this)), status_(new QLabel(this)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Quennet"));
  area_->setObjectName(QStringLiteral("FormArea"));
  area_->setBackground(QColor(128, 128, 128));
  setCentralWidget(area_);

  auto* runScript = new QAction(QStringLiteral("&Run Script..."), this);
  connect(runScript, &QAction::triggered, this, &MainWindow::runScriptDialog);
  printToPdf_ = new QAction(QStringLiteral("&Print to PDF Folder..."), this);
  printToPdf_->setObjectName(QStringLiteral("PrintToPdf"));
  printToPdf_->setCheckable(true);
  printToPdf_->setChecked(!host::printToPdfDirectory().isEmpty());
  printToPdf_->setToolTip(QStringLiteral("Write every print as a PDF file into a folder instead of printing it"));
  connect(printToPdf_, &QAction::triggered, this, &MainWindow::choosePdfFolder);
  auto* exit = new QAction(QStringLiteral("E&xit"), this);
  connect(exit, &QAction::triggered, this, &QWidget::close);
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(runScript);
  file->addAction(printToPdf_);
  file->addSeparator();
  file->addAction(exit);
  addTransferEntries(this, file);
  addDeleteDocument();

  toolBar_ = addToolBar(QStringLiteral("Tools"));
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->addAction(runScript);

  status_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(status_, 1);
  resize(1024, 720);
  quitHandler_ = [] { QApplication::quit(); };
  host::setFormHost(this);
}

MainWindow::~MainWindow() {
  disconnect(area_, nullptr, this, nullptr);  // the forms' windows go before the actions
  if (host::formHost() == this) host::setFormHost(nullptr);
}

void MainWindow::maximizeApplication() { showMaximized(); }
void MainWindow::hideToolBar() { toolBar_->hide(); }
void MainWindow::quitApplication() {
  if (quitHandler_) quitHandler_();
}

// A temporary message covers the status text for a moment and then shows it again.
void MainWindow::hint(const QString& text) { statusBar()->showMessage(text, 4000); }

void MainWindow::showStatus(const QString& text) { status_->setText(text); }
QString MainWindow::statusText() const { return status_->text(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (host::closeAllForms()) {
    event->accept();
  } else {
    event->ignore();
  }
}

QMenu* MainWindow::editMenu() {
  if (auto* menu = menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"))) return menu;
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Edit"));
  menu->setObjectName(QStringLiteral("EditMenu"));
  return menu;
}

void MainWindow::addDeleteDocument() {
  deleteDocument_ = new QAction(QStringLiteral("&Delete Document"), this);
  deleteDocument_->setObjectName(QStringLiteral("DeleteDocument"));
  deleteDocument_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  deleteDocument_->setToolTip(QStringLiteral("Delete the record shown, with its entries in the form's lists"));
  deleteDocument_->setEnabled(false);
  connect(deleteDocument_, &QAction::triggered, this, [this] {
    if (host::FormRuntime* form = activeForm()) form->deleteMasterRecord();
  });
  editMenu()->addAction(deleteDocument_);
  connect(area_, &QMdiArea::subWindowActivated, this, &MainWindow::followActiveForm);
}

host::FormRuntime* MainWindow::activeForm() const {
  QMdiSubWindow* window = area_->activeSubWindow();
  auto* contents = window ? dynamic_cast<host::FormWindow*>(window->widget()) : nullptr;
  return contents ? contents->runtime() : nullptr;
}

void MainWindow::followActiveForm(QMdiSubWindow*) {
  disconnect(activeFormState_);
  if (host::FormRuntime* form = activeForm()) {
    activeFormState_ = connect(form, &host::FormRuntime::recordStateChanged, this, &MainWindow::updateDeleteDocument);
  }
  updateDeleteDocument();
}

void MainWindow::updateDeleteDocument() {
  host::FormRuntime* form = activeForm();
  deleteDocument_->setEnabled(form && form->canDeleteMasterRecord());
}

void MainWindow::runScriptDialog() {
  const QStringList scripts = host::FormRegistry::instance().scriptNames();
  bool ok = false;
  const QString name =
      QInputDialog::getItem(this, QStringLiteral("Run Script"), QStringLiteral("Script:"), scripts, 0, true, &ok);
  if (!ok || name.trimmed().isEmpty()) return;
  if (!host::runScript(name.trimmed())) {
    QMessageBox::information(this, QStringLiteral("Run Script"), QStringLiteral("There is no script %1.").arg(name));
  }
}

void MainWindow::choosePdfFolder(bool checked) {
  if (!checked) {
    setPdfFolder(QString());
    return;
  }
  const QString folder =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Print to PDF Folder"), host::printToPdfDirectory());
  setPdfFolder(folder);
}

void MainWindow::setPdfFolder(const QString& folder) {
  host::setPrintToPdfDirectory(folder);
  printsettings::savePdfDirectory(folder);
  printToPdf_->setChecked(!folder.isEmpty());
  hint(folder.isEmpty() ? QStringLiteral("Prints go to the default printer")
                        : QStringLiteral("Prints are written as PDF files into %1").arg(folder));
}
