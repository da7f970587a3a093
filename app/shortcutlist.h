#pragma once
// Help > Keyboard Shortcuts: every key of the window's menus, read from the menus
// themselves ("File > Open Catalogue...", Ctrl+O), so the list never goes stale, and
// the keys a form takes wherever the keyboard is in it (host/forms/recordkeys.h, the
// detail lists' Insert and Ctrl+Del, Esc), in a window of their own.

#include <QDialog>
#include <QList>
#include <QString>

class QMainWindow;

struct Shortcut {
  QString keys;  // as the platform writes them, several separated by ", "
  QString does;  // the menu entry ("Edit > Find Anywhere..."), or what a form's key does
};

// The menus' keys, in menu order, then the forms' keys.
QList<Shortcut> keyboardShortcuts(const QMainWindow& window);

class ShortcutsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ShortcutsDialog(QMainWindow* window);
};
