#include "app/helpmenu.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>

#include "app/guidewindow.h"
#include "app/shortcutlist.h"
#include "host/session.h"
#include "host/store/folder/engineversion.h"
#include "host/store/server/clientversion.h"
#include "host/tables/storechoice.h"

namespace {

// Brings an open window of that type, a child of parent, forward; nullptr when none.
template <typename Window>
Window* bringForward(QWidget* parent, const QString& name) {
  auto* open = parent->findChild<Window*>(name, Qt::FindDirectChildrenOnly);
  if (!open) return nullptr;
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

// The open window of that name brought forward, or the one make() makes, shown.
template <typename Window, typename Make>
Window* openOnce(QWidget* parent, const QString& name, Make make) {
  if (auto* open = bringForward<Window>(parent, name)) return open;
  Window* made = make();
  made->setAttribute(Qt::WA_DeleteOnClose);
  made->show();
  return made;
}

}  // namespace

HelpMenu::HelpMenu(QMainWindow* window, std::function<bool()> catalogueOpen)
    : QObject(window), window_(window), catalogueOpen_(std::move(catalogueOpen)) {
  QMenu* help = window->menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  QAction* guide = help->addAction(QStringLiteral("&User Guide"), this, [this] { showGuide(); });
  guide->setObjectName(QStringLiteral("UserGuide"));
  guide->setShortcut(QKeySequence::HelpContents);
  QAction* keys = help->addAction(QStringLiteral("&Keyboard Shortcuts"), this, [this] { showShortcuts(); });
  keys->setObjectName(QStringLiteral("KeyboardShortcuts"));
  help->addSeparator();
  QAction* about = help->addAction(QStringLiteral("&About Quennet"), this, [this] { showAbout(); });
  about->setObjectName(QStringLiteral("AboutQuennet"));
  about->setMenuRole(QAction::AboutRole);
}

GuideWindow* HelpMenu::showGuide() {
  return openOnce<GuideWindow>(window_, QStringLiteral("GuideWindow"), [this] { return new GuideWindow(window_); });
}

QDialog* HelpMenu::showShortcuts() {
  return openOnce<QDialog>(window_, QStringLiteral("ShortcutsDialog"), [this] { return new ShortcutsDialog(window_); });
}

QString HelpMenu::aboutText() const {
  const host::Session& session = host::Session::current();
  const bool open = catalogueOpen_();
  const QString privDir = session.privDir().isEmpty() ? host::Session::defaultPrivDir() : session.privDir();
  QStringList lines{
      QStringLiteral("Quennet %1").arg(QStringLiteral(QUENNET_VERSION)),
      QStringLiteral("A catalogue and search engine for litigation documents."),
      QString(),
      QStringLiteral("Qt %1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)),
      QStringLiteral("SQLite %1").arg(host::folderEngineVersion()),
      QStringLiteral("PostgreSQL client %1").arg(host::server::clientLibraryVersion()),
      QString(),
      open ? QStringLiteral("Catalogue: %1").arg(host::sessionCatalogue()) : QStringLiteral("Catalogue: none is open"),
      QStringLiteral("Private folder: %1").arg(QDir::toNativeSeparators(privDir)),
  };
  return lines.join(QLatin1Char('\n'));
}

QDialog* HelpMenu::showAbout() {
  if (auto* open = bringForward<QDialog>(window_, QStringLiteral("AboutDialog"))) {
    open->findChild<QLabel*>(QStringLiteral("AboutText"))->setText(aboutText());
    return open;
  }
  auto* dialog = new QDialog(window_);
  dialog->setObjectName(QStringLiteral("AboutDialog"));
  dialog->setWindowTitle(QStringLiteral("About Quennet"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* text = new QLabel(aboutText(), dialog);
  text->setObjectName(QStringLiteral("AboutText"));
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);  // a folder can be copied from it
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(text);
  layout->addWidget(buttons);
  dialog->show();
  return dialog;
}
