#include "app/cataloguemenu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/cataloguedialog.h"
#include "app/cataloguesession.h"
#include "app/indexupkeep.h"
#include "app/initcommand.h"
#include "app/mainwindow.h"
#include "app/recentcatalogues.h"
#include "app/startupcheck.h"
#include "host/forms/formhost.h"
#include "host/forms/formregistry.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/privatefolderclaim.h"
#include "host/tables/storechoice.h"
#include "host/tables/tablehealth.h"

namespace {

// A folder's catalogue by its absolute path, so that the recent list names each once.
QString absoluteFolder(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

bool holdsCatalogue(const QString& folder) {
  return QFileInfo(folder).isDir() && !catalogueFileIn(QDir(folder)).isEmpty();
}

// What init said went wrong, without its progress lines and its "init: " prefix.
QString initFailure(const QString& err) {
  QStringList said;
  for (const QString& line : err.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1String("demo: "))) continue;
    said << (line.startsWith(QLatin1String("init: ")) ? line.mid(6) : line);
  }
  return said.join(QLatin1Char('\n'));
}

}  // namespace

CatalogueMenu::CatalogueMenu(MainWindow* window, QMenu* file) : QObject(window), window_(window), file_(file) {
  QAction* first = file->actions().value(0);
  QAction* make = new QAction(QStringLiteral("&New Catalogue..."), this);
  make->setObjectName(QStringLiteral("NewCatalogue"));
  make->setShortcut(QKeySequence::New);
  make->setToolTip(QStringLiteral("Make a catalogue in a folder or on a server, with or without demo documents"));
  connect(make, &QAction::triggered, this, &CatalogueMenu::newCatalogueDialog);
  QAction* open = new QAction(QStringLiteral("&Open Catalogue..."), this);
  open->setObjectName(QStringLiteral("OpenCatalogue"));
  open->setShortcut(QKeySequence::Open);
  open->setToolTip(QStringLiteral("Work on a catalogue in another folder or on a server"));
  connect(open, &QAction::triggered, this, &CatalogueMenu::openCatalogueDialog);
  recent_ = new QMenu(QStringLiteral("Open &Recent"), window);
  recent_->setObjectName(QStringLiteral("RecentCatalogues"));
  connect(recent_, &QMenu::aboutToShow, this, &CatalogueMenu::fillRecentMenu);
  close_ = new QAction(QStringLiteral("&Close Catalogue"), this);
  close_->setObjectName(QStringLiteral("CloseCatalogue"));
  close_->setToolTip(QStringLiteral("Close every form and list of the catalogue and free its private folder"));
  connect(close_, &QAction::triggered, this, &CatalogueMenu::close);
  file->insertAction(first, make);
  file->insertAction(first, open);
  file->insertMenu(first, recent_);
  file->insertAction(first, close_);
  file->insertSeparator(first);
  own_ = {make, open, recent_->menuAction()};

  // The form area and, while no catalogue is open, a page that offers one.
  QWidget* area = window->takeCentralWidget();
  pages_ = new QStackedWidget(window);
  pages_->addWidget(area);
  pages_->addWidget(makeClosedPage());
  window->setCentralWidget(pages_);
  // Made on a session that already points at its catalogue (start-up, the tests).
  open_ = true;
}

QWidget* CatalogueMenu::makeClosedPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("NoCataloguePage"));
  auto* text = new QLabel(QStringLiteral("No catalogue is open."), page);
  text->setAlignment(Qt::AlignCenter);
  auto* make = new QPushButton(QStringLiteral("&New Catalogue..."), page);
  make->setObjectName(QStringLiteral("NewCatalogueButton"));
  connect(make, &QPushButton::clicked, this, &CatalogueMenu::newCatalogueDialog);
  auto* open = new QPushButton(QStringLiteral("&Open Catalogue..."), page);
  open->setObjectName(QStringLiteral("OpenCatalogueButton"));
  connect(open, &QPushButton::clicked, this, &CatalogueMenu::openCatalogueDialog);
  auto* hint = new QLabel(QStringLiteral("Or choose one you worked on from File > Open Recent."), page);
  hint->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  layout->addWidget(text);
  for (QPushButton* button : {make, open}) layout->addWidget(button, 0, Qt::AlignHCenter);
  layout->addWidget(hint);
  layout->addStretch();
  return page;
}

void CatalogueMenu::setOpen(bool open) {
  open_ = open;
  pages_->setCurrentIndex(open ? 0 : 1);
  if (!open) {
    window_->setWindowTitle(QStringLiteral("Quennet"));
    window_->showStatus(QString());
  }
  // What needs a catalogue waits for one; making, opening, printing setup and Help do not.
  for (QAction* action : file_->actions()) {
    if (!own_.contains(action) && !action->isSeparator() && action->objectName() != QLatin1String("PrintToPdf") &&
        action->objectName() != QLatin1String("Exit"))
      action->setEnabled(open);
  }
  for (QAction* menu : window_->menuBar()->actions()) {
    if (menu->menu() && menu->menu() != file_ && menu->menu()->objectName() != QLatin1String("HelpMenu"))
      menu->setEnabled(open);
  }
  for (QToolBar* bar : window_->findChildren<QToolBar*>()) bar->setEnabled(open);
}

void CatalogueMenu::sayFailure(const QString& text) { host::msgInfo(QStringLiteral("ERROR"), text); }

bool CatalogueMenu::start() {
  host::TableHealth::forget();
  window_->setWindowTitle(QStringLiteral("Quennet - %1").arg(host::sessionCatalogue()));
  if (startUpStops(checkAtStartUp(nullptr, false))) {
    host::useFolderStore();
    setOpen(false);
    return false;
  }
  catalogue_ = host::sessionOnServer() ? host::serverCatalogue() : host::Session::current().workDir();
  setOpen(true);
  recentcatalogues::remember(catalogue_);
  host::runScript(QStringLiteral("KICKOFF"));
  QTimer::singleShot(0, window_, [window = window_] { upkeepSearchIndex(window); });
  return true;
}

bool CatalogueMenu::open(const QString& given) {
  QString catalogue = given.trimmed();
  if (catalogue.isEmpty()) return false;
  if (!host::isServerCatalogue(catalogue)) {
    catalogue = absoluteFolder(catalogue);
    // Looked at before the open catalogue is closed: a wrong folder costs nothing.
    if (!holdsCatalogue(catalogue)) {
      sayFailure(QStringLiteral("There is no catalogue in %1.\nMake one with File > New Catalogue...")
                     .arg(QDir::toNativeSeparators(catalogue)));
      return false;
    }
  }
  if (!close()) return false;
  QString reason;
  if (!useCatalogue(catalogue, &reason)) {
    sayFailure(QStringLiteral("Cannot open the catalogue on the server:\n") + reason);
    return false;
  }
  return start();
}

bool CatalogueMenu::make(const QString& given, int demoCount) {
  QString catalogue = given.trimmed();
  if (catalogue.isEmpty()) return false;
  if (!host::isServerCatalogue(catalogue)) catalogue = absoluteFolder(catalogue);
  QStringList arguments{catalogue};
  if (demoCount > 0) arguments << QStringLiteral("--demo") << QString::number(demoCount);
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int code = runInitCommand(arguments, outStream, errStream);
  QApplication::restoreOverrideCursor();
  if (code != 0) {
    sayFailure(QStringLiteral("The catalogue was not made:\n") + initFailure(err));
    return false;
  }
  return open(catalogue);
}

bool CatalogueMenu::close() {
  if (!open_) return true;
  if (!host::closeAllForms()) return false;
  // Find Anywhere, the term report, the searches and the search log work on the
  // catalogue: they go with it.
  for (QWidget* child : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() && child->isVisible() && !qobject_cast<QToolBar*>(child)) child->close();
  }
  host::releasePrivateFolder();
  host::TableHealth::forget();
  host::useFolderStore();
  setOpen(false);
  return true;
}

void CatalogueMenu::showClosed() { setOpen(false); }

// The dialogs are window-modal but do not stop the caller: the headless driver goes on
// to fill them in.
void CatalogueMenu::newCatalogueDialog() {
  auto* dialog = new CatalogueDialog(CatalogueDialog::Purpose::New, window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] { make(dialog->catalogue(), dialog->demoCount()); });
  dialog->open();
}

void CatalogueMenu::openCatalogueDialog() {
  auto* dialog = new CatalogueDialog(CatalogueDialog::Purpose::Open, window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] { open(dialog->catalogue()); });
  dialog->open();
}

void CatalogueMenu::fillRecentMenu() {
  recent_->clear();
  const QStringList catalogues = recentcatalogues::list();
  for (int i = 0; i < catalogues.size(); ++i) {
    const QString shown =
        host::isServerCatalogue(catalogues[i]) ? catalogues[i] : QDir::toNativeSeparators(catalogues[i]);
    QAction* entry = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    const QString catalogue = catalogues[i];
    connect(entry, &QAction::triggered, this, [this, catalogue] { openRecent(catalogue); });
  }
  if (catalogues.isEmpty()) recent_->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

void CatalogueMenu::openRecent(const QString& catalogue) {
  if (!host::isServerCatalogue(catalogue) && !holdsCatalogue(catalogue)) {
    const QString answer = host::ask(QStringLiteral("Open Recent"),
                                     QStringLiteral("There is no catalogue in %1 any more (moved, renamed or "
                                                    "deleted).\nRemove it from the list?")
                                         .arg(QDir::toNativeSeparators(catalogue)),
                                     {QStringLiteral("Remove"), QStringLiteral("Keep")}, QStringLiteral("Remove"));
    if (answer == QLatin1String("Remove")) recentcatalogues::forget(catalogue);
    return;
  }
  open(catalogue);
}
