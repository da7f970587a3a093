#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/printsettings.h"
#include "app/recordlists.h"
#include "host/forms/form.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "host/forms/recordlistwindow.h"
#include "host/messages/messages.h"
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

  toolBar_ = addToolBar(QStringLiteral("Tools"));
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->addAction(runScript);

  status_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(status_, 1);
  addListCommands();
  resize(1024, 720);
  quitHandler_ = [] { QApplication::quit(); };
  host::setFormHost(this);
}

MainWindow::~MainWindow() {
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

void MainWindow::addListCommands() {
  showAsList_ = new QAction(QStringLiteral("Show as &List"), this);
  showAsList_->setObjectName(QStringLiteral("ShowAsList"));
  showAsList_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  showAsList_->setToolTip(QStringLiteral("List the records the record form shows, one row each (Ctrl+L)"));
  showAsList_->setEnabled(false);
  connect(showAsList_, &QAction::triggered, this, &MainWindow::showAsList);
  QMenu* edit = findChild<QMenu*>(QStringLiteral("EditMenu"));
  if (!edit) {
    edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
  }
  edit->addAction(showAsList_);
  // A tool bar of its own: the record form hides the host's tool bar when it opens.
  QToolBar* records = addToolBar(QStringLiteral("Records"));
  records->setObjectName(QStringLiteral("RecordToolBar"));
  records->addAction(showAsList_);
  // A form is activated before it counts as open: look once its opening is done.
  connect(area_, &QMdiArea::subWindowActivated, this,
          [this] { QTimer::singleShot(0, this, [this] { showAsList_->setEnabled(listableForm() != nullptr); }); });
}

host::Form* MainWindow::listableForm() const {
  const QList<host::Form*> forms = host::openForms();
  auto listable = [](host::Form* form) {
    QWidget* window = form->runtime()->window();
    return form->runtime()->isOpen() && (!window || window->isEnabled()) &&
           !recordListColumns(form->fileName()).isEmpty();
  };
  if (QMdiSubWindow* active = area_->activeSubWindow()) {
    for (host::Form* form : forms) {
      if (form->runtime()->window() == active) return listable(form) ? form : nullptr;
    }
  }
  for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
    if (listable(*it)) return *it;
  }
  return nullptr;
}

bool MainWindow::showAsList() {
  host::Form* form = listableForm();
  if (!form) {
    hint(QStringLiteral("Show as List lists the records of the record form; open it first"));
    return false;
  }
  QString error;
  if (!host::RecordListWindow::showFor(*form, recordListColumns(form->fileName()), &error)) {
    host::msgInfo(QStringLiteral("Show as List"), QStringLiteral("The list cannot be shown:\n%1").arg(error));
    return false;
  }
  return true;
}
