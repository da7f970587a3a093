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
#include <QStyle>
#include <QToolBar>

#include "app/cataloguemenu.h"
#include "app/findanywhere.h"
#include "app/helpmenu.h"
#include "app/listcommand.h"
#include "app/printsettings.h"
#include "app/recordmenu.h"
#include "app/searchmenu.h"
#include "app/termreportdialog.h"
#include "app/transfermenu.h"
#include "app/viewzoom.h"
#include "host/forms/form.h"
#include "host/forms/formregistry.h"
#include "host/forms/formruntime.h"
#include "host/forms/fulltextlistwindow.h"
#include "host/forms/recordlistwindow.h"
#include "host/forms/zoom.h"
#include "host/reports/report.h"
#include "host/tables/storechoice.h"

MainWindow::MainWindow() : area_(new QMdiArea(this)), status_(new QLabel(this)) {
  setObjectName(QStringLiteral("MainWindow"));
  // The catalogue the session opened (a folder, or a server target, which never holds
  // a password); a maximised form adds its own title, " - [XavDesk.FDL]".
  setWindowTitle(QStringLiteral("Quennet - %1").arg(host::sessionCatalogue()));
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
  exit->setObjectName(QStringLiteral("Exit"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(runScript);
  file->addAction(printToPdf_);
  file->addSeparator();
  file->addAction(exit);
  addTransferEntries(this, file);
  catalogueMenu_ = new CatalogueMenu(this, file);
  addCancelChange();
  addDeleteDocument();
  recordMenu_ = new RecordMenu(this, editMenu(), [this] { return activeForm(); });
  buildViewMenu();
  searchMenu_ = new SearchMenu(this, editMenu(), viewMenu_);
  buildWindowMenu();
  helpMenu_ = new HelpMenu(this, [this] { return catalogueMenu_->isOpen(); });

  toolBar_ = addToolBar(QStringLiteral("Tools"));
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->addAction(runScript);

  status_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(status_, 1);
  addListCommands();
  resize(1024, 720);
  quitHandler_ = [] { QApplication::quit(); };
  host::setFormHost(this);
  host::setFormZoomPercent(viewzoom::savedPercent());
  updateZoomActions();
}

MainWindow::~MainWindow() {
  disconnect(area_, nullptr, this, nullptr);  // the forms' windows go before the actions
  // Cleared only while this window is still the registered host, so that a host set later in its
  // place is left alone.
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
  // closeAllForms() gives false when a form stays open; ignoring the event then keeps the main
  // window open as well.
  if (host::closeAllForms()) {
    event->accept();
  } else {
    event->ignore();
  }
}

QMenu* MainWindow::editMenu() {
  // The menu is found again by its object name, so several builders can add to one Edit menu. The
  // first call creates it, and that call's place in the constructor decides where Edit stands in
  // the menu bar.
  if (auto* menu = menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"))) return menu;
  QMenu* menu = menuBar()->addMenu(QStringLiteral("&Edit"));
  menu->setObjectName(QStringLiteral("EditMenu"));
  return menu;
}

void MainWindow::addCancelChange() {
  // Esc itself reaches the form from the field that has the focus (a cell being
  // edited takes it first); the menu names the key without taking it from them.
  auto* cancel = new QAction(QStringLiteral("&Cancel Change\tEsc"), this);
  cancel->setObjectName(QStringLiteral("CancelChange"));
  cancel->setToolTip(QStringLiteral("Drop what you typed into the record or row and show it as it now stands"));
  // The hint covers both cases: no active form, and a form whose cancelChange() reports that it
  // had nothing to drop.
  connect(cancel, &QAction::triggered, this, [this] {
    host::FormRuntime* form = activeForm();
    if (!form || !form->cancelChange()) hint(QStringLiteral("There is no change to cancel"));
  });
  editMenu()->addAction(cancel);
}

void MainWindow::addDeleteDocument() {
  deleteDocument_ = new QAction(QStringLiteral("&Delete Document"), this);
  deleteDocument_->setObjectName(QStringLiteral("DeleteDocument"));
  deleteDocument_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  // The shortcut reaches the window only from outside a text field: in one, Ctrl+Del
  // deletes a word (host/forms/recordkeys.h).
  deleteDocument_->setToolTip(
      QStringLiteral("Delete the record shown, with its entries in the form's lists "
                     "(Ctrl+Del where the keyboard is not in a text field)"));
  deleteDocument_->setEnabled(false);
  connect(deleteDocument_, &QAction::triggered, this, [this] {
    if (host::FormRuntime* form = activeForm()) form->deleteMasterRecord();
  });
  editMenu()->addAction(deleteDocument_);
  connect(area_, &QMdiArea::subWindowActivated, this, &MainWindow::followActiveForm);
}

host::FormRuntime* MainWindow::activeForm() const {
  QMdiSubWindow* window = area_->activeSubWindow();
  // A child window can hold something other than a form, and the cast then gives nullptr. Callers
  // must therefore expect nullptr even when some child window is active.
  auto* contents = window ? dynamic_cast<host::FormWindow*>(window->widget()) : nullptr;
  return contents ? contents->runtime() : nullptr;
}

void MainWindow::followActiveForm(QMdiSubWindow*) {
  // Without this, each form visited would stay connected and go on triggering updates.
  // Disconnecting the empty connection of the first call does no harm.
  disconnect(activeFormState_);
  if (host::FormRuntime* form = activeForm()) {
    activeFormState_ = connect(form, &host::FormRuntime::recordStateChanged, this, &MainWindow::updateDeleteDocument);
  }
  // Needed besides the signal, since the newly active form may have reached its present state
  // before the connection was made.
  updateDeleteDocument();
}

void MainWindow::updateDeleteDocument() {
  host::FormRuntime* form = activeForm();
  deleteDocument_->setEnabled(form && form->canDeleteMasterRecord());
  if (recordMenu_) recordMenu_->update();
}

void MainWindow::runScriptDialog() {
  const QStringList scripts = host::FormRegistry::instance().scriptNames();
  bool ok = false;
  // The true makes the list editable, so a name that is not offered can be typed; runScript() then
  // tells whether it exists.
  const QString name =
      QInputDialog::getItem(this, QStringLiteral("Run Script"), QStringLiteral("Script:"), scripts, 0, true, &ok);
  if (!ok || name.trimmed().isEmpty()) return;
  if (!host::runScript(name.trimmed())) {
    QMessageBox::information(this, QStringLiteral("Run Script"), QStringLiteral("There is no script %1.").arg(name));
  }
}

void MainWindow::choosePdfFolder(bool checked) {
  // Qt has already flipped the tick when this runs, so checked is the new state: unticking goes
  // straight back to the default printer.
  if (!checked) {
    setPdfFolder(QString());
    return;
  }
  const QString folder =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Print to PDF Folder"), host::printToPdfDirectory());
  // A cancelled dialog gives an empty folder, which setPdfFolder() takes as the default printer,
  // and the tick that the click set is removed again.
  setPdfFolder(folder);
}

void MainWindow::setPdfFolder(const QString& folder) {
  host::setPrintToPdfDirectory(folder);
  printsettings::savePdfDirectory(folder);
  // Set from the folder, not from the click, so that the tick is also right when setPdfFolder() is
  // called from code.
  printToPdf_->setChecked(!folder.isEmpty());
  hint(folder.isEmpty() ? QStringLiteral("Prints go to the default printer")
                        : QStringLiteral("Prints are written as PDF files into %1").arg(folder));
}

void MainWindow::addListCommands() {
  listCommand_ = new ListCommand(area_, this);
  editMenu()->addAction(listCommand_->action());
  // A tool bar of its own: the record form hides the host's tool bar when it opens.
  QToolBar* records = addToolBar(QStringLiteral("Records"));
  records->setObjectName(QStringLiteral("RecordToolBar"));
  records->addAction(listCommand_->action());
  addFullTextCommands(records);
}

void MainWindow::addFullTextCommands(QToolBar* records) {
  findAnywhere_ = new FindAnywhereCommand(this, this);
  editMenu()->addSeparator();
  editMenu()->addAction(findAnywhere_->action());
  records->addAction(findAnywhere_->action());
  QAction* report =
      editMenu()->addAction(QStringLiteral("Search &Term Report..."), this, [this] { searchTermReport(); });
  report->setObjectName(QStringLiteral("SearchTermReport"));
  report->setToolTip(QStringLiteral("How many documents each of a list of queries finds, and how many only it finds"));
}

FindAnywhereDialog* MainWindow::findAnywhere() { return findAnywhere_->trigger(); }

TermReportDialog* MainWindow::searchTermReport() {
  if (auto* open = findChild<TermReportDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* dialog = new TermReportDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

bool MainWindow::showAsList() { return listCommand_->trigger(); }

void MainWindow::buildViewMenu() {
  QMenu* view = viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
  zoomIn_ = view->addAction(QStringLiteral("Zoom &In"), this,
                            [this] { setZoomPercent(host::nextZoomStep(host::formZoomPercent(), 1)); });
  zoomIn_->setObjectName(QStringLiteral("ZoomIn"));
  // Ctrl+= too: on most keyboards "+" is a shifted "=".
  zoomIn_->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  zoomOut_ = view->addAction(QStringLiteral("Zoom &Out"), this,
                             [this] { setZoomPercent(host::nextZoomStep(host::formZoomPercent(), -1)); });
  zoomOut_->setObjectName(QStringLiteral("ZoomOut"));
  zoomOut_->setShortcut(QKeySequence(QStringLiteral("Ctrl+-")));
  QAction* actual = view->addAction(QStringLiteral("&Actual Size"), this, [this] { setZoomPercent(100); });
  actual->setObjectName(QStringLiteral("ActualSize"));
  actual->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
}

void MainWindow::setZoomPercent(int percent) {
  host::setFormZoomPercent(percent);
  // The value is read back rather than taken from percent, because the runtime keeps it within the
  // zoom steps; what is saved and shown is thus the zoom really in use.
  viewzoom::savePercent(host::formZoomPercent());
  updateZoomActions();
  hint(QStringLiteral("Forms drawn at %1 %").arg(host::formZoomPercent()));
}

void MainWindow::updateZoomActions() {
  // Each action is greyed at its end of the step list, which relies on zoomSteps() being in
  // ascending order and not empty.
  zoomIn_->setEnabled(host::formZoomPercent() < host::zoomSteps().last());
  zoomOut_->setEnabled(host::formZoomPercent() > host::zoomSteps().first());
}

void MainWindow::buildWindowMenu() {
  windowMenu_ = menuBar()->addMenu(QStringLiteral("&Window"));
  windowMenu_->setObjectName(QStringLiteral("WindowMenu"));
  QAction* cascade = windowMenu_->addAction(QStringLiteral("&Cascade"), this, &MainWindow::cascadeForms);
  cascade->setObjectName(QStringLiteral("Cascade"));
  QAction* tile = windowMenu_->addAction(QStringLiteral("&Tile"), area_, &QMdiArea::tileSubWindows);
  tile->setObjectName(QStringLiteral("Tile"));
  windowMenu_->addSeparator();
  QAction* next = windowMenu_->addAction(QStringLiteral("&Next Form"), this, [this] { activateNeighbourForm(1); });
  next->setObjectName(QStringLiteral("NextForm"));
  next->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Tab")), QKeySequence(QStringLiteral("Ctrl+F6"))});
  QAction* previous =
      windowMenu_->addAction(QStringLiteral("&Previous Form"), this, [this] { activateNeighbourForm(-1); });
  previous->setObjectName(QStringLiteral("PreviousForm"));
  previous->setShortcuts(
      {QKeySequence(QStringLiteral("Ctrl+Shift+Tab")), QKeySequence(QStringLiteral("Ctrl+Shift+F6"))});
  windowMenu_->addSeparator();
  // Filling the list just before the menu shows spares it from tracking forms that open, close or
  // change their title. The entries land below the separator added last.
  connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::listOpenForms);
}

void MainWindow::cascadeForms() {
  // Each form at its page's size where the area has room (the form area's own
  // cascade makes every window small), each a title bar lower and further right.
  QMdiSubWindow* current = area_->currentSubWindow();
  // One title bar's height, so that the title of each form stays visible above the next one.
  const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  const QSize room = area_->viewport()->size();
  QPoint place(0, 0);
  for (host::Form* form : host::openForms()) {
    auto* window = qobject_cast<QMdiSubWindow*>(form->runtime()->window());
    if (!window || window->isHidden() || !window->widget()) continue;
    // Leaves the maximized or minimized state first, so that the sizes measured next are those of
    // an ordinary window.
    window->showNormal();
    // The frame and title bar, as the difference between the whole window and its contents; added
    // to the page size, it gives a window that shows the full page.
    const QSize decoration = window->size() - window->widget()->size();
    const QSize wanted = form->page()->size() + decoration;
    // The size is cut to the room left from this corner. With an area of 1000 by 700 and a step of
    // 24, the third form starts at (48, 48) and gets at most 952 by 652.
    window->setGeometry(QRect(place, wanted.boundedTo(room - QSize(place.x(), place.y()))));
    window->raise();
    place += QPoint(step, step);
  }
  // Raising the windows in turn leaves the last one on top, so the form that was in use is brought
  // back to the front.
  if (current) area_->setActiveSubWindow(current);
}

void MainWindow::listOpenForms() {
  qDeleteAll(formEntries_);
  formEntries_.clear();
  const QList<host::Form*> forms = host::openForms();
  QWidget* current = area_->currentSubWindow();
  for (int i = 0; i < forms.size(); ++i) {
    host::Form* form = forms[i];
    const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
    QAction* entry = windowMenu_->addAction(number + form->title());
    entry->setCheckable(true);
    entry->setChecked(form->runtime()->window() == current);
    const QPointer<host::Form> target = form;
    connect(entry, &QAction::triggered, this, [target] {
      if (target) host::activateForm(*target);
    });
    formEntries_.append(entry);
  }
  // The lists that Show as List and Find Anywhere opened beside a form are windows of
  // their own: listed too, so they can be found again behind the host's window.
  for (host::Form* form : forms) {
    for (QWidget* list : {static_cast<QWidget*>(host::RecordListWindow::openFor(*form)),
                          static_cast<QWidget*>(host::FullTextListWindow::openFor(*form))})
      addListEntry(list);
  }
}

void MainWindow::addListEntry(QWidget* list) {
  if (!list || list->isHidden()) return;
  QAction* entry = windowMenu_->addAction(list->windowTitle());
  entry->setObjectName(list->objectName() + QStringLiteral("Entry"));
  entry->setCheckable(true);
  entry->setChecked(list->isActiveWindow());
  const QPointer<QWidget> target = list;
  connect(entry, &QAction::triggered, this, [target] {
    if (!target) return;
    target->show();
    target->raise();
    target->activateWindow();
  });
  formEntries_.append(entry);
}

void MainWindow::activateNeighbourForm(int direction) {
  // Forms that take input, in the order they opened; a form that waits is passed by.
  QList<host::Form*> forms;
  for (host::Form* form : host::openForms()) {
    QWidget* window = form->runtime()->window();
    if (window && window->isEnabled() && !window->isHidden()) forms.append(form);
  }
  if (forms.isEmpty()) return;
  // Stays -1 when the current window is not among the forms collected, for example because its
  // form is waiting; the first form is then chosen whatever the direction.
  int index = -1;
  for (int i = 0; i < forms.size(); ++i)
    if (forms[i]->runtime()->window() == area_->currentSubWindow()) index = i;
  const int count = int(forms.size());
  // The remainder of a negative number is negative in C++, hence the added count. With three
  // forms, going back from index 0 gives (-1 % 3 + 3) % 3 = 2, and going on from 2 gives 0.
  const int target = index < 0 ? 0 : ((index + direction) % count + count) % count;
  host::activateForm(*forms[target]);
}
