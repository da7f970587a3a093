#include "app/shortcutlist.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString withoutMnemonic(QString text) {
  text = text.section(QLatin1Char('\t'), 0, 0);
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

void addMenu(const QMenu& menu, const QString& path, QList<Shortcut>* list) {
  for (QAction* action : menu.actions()) {
    const QString name = path + QStringLiteral(" > ") + withoutMnemonic(action->text());
    if (action->menu()) {
      addMenu(*action->menu(), name, list);
      continue;
    }
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
    // An entry that names a key it leaves to the form ("Cancel Change\tEsc").
    if (keys.isEmpty() && action->text().contains(QLatin1Char('\t')))
      keys << action->text().section(QLatin1Char('\t'), 1);
    if (!keys.isEmpty()) list->append({keys.join(QStringLiteral(", ")), name});
  }
}

// The keys a form takes itself, wherever the keyboard is on it.
QList<Shortcut> formKeys() {
  // The record moves of the Edit menu (PgDown, Ctrl+PgUp, ...) reach the form from any
  // field; these are the form's own.
  return {
      {QStringLiteral("Ctrl+End"), QStringLiteral("A form: the last record (outside a text field)")},
      {QStringLiteral("Ctrl+Home"), QStringLiteral("A form: the first record (outside a text field)")},
      {QStringLiteral("Esc"), QStringLiteral("A form: drop the change not yet saved")},
      {QStringLiteral("Ins"), QStringLiteral("A form's list: a new row")},
      {QStringLiteral("Ctrl+Del"), QStringLiteral("A form's list: delete the row (in a text field: delete a word)")},
      {QStringLiteral("Enter"), QStringLiteral("A result list: go to the record")},
  };
}

}  // namespace

QList<Shortcut> keyboardShortcuts(const QMainWindow& window) {
  QList<Shortcut> list;
  for (QAction* entry : window.menuBar()->actions()) {
    if (entry->menu()) addMenu(*entry->menu(), withoutMnemonic(entry->text()), &list);
  }
  list.append(formKeys());
  return list;
}

ShortcutsDialog::ShortcutsDialog(QMainWindow* window) : QDialog(window) {
  setObjectName(QStringLiteral("ShortcutsDialog"));
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  const QList<Shortcut> shortcuts = keyboardShortcuts(*window);
  auto* table = new QTableWidget(int(shortcuts.size()), 2, this);
  table->setObjectName(QStringLiteral("ShortcutTable"));
  table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("What they do")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int row = 0; row < shortcuts.size(); ++row) {
    table->setItem(row, 0, new QTableWidgetItem(shortcuts[row].keys));
    table->setItem(row, 1, new QTableWidgetItem(shortcuts[row].does));
  }
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  layout->addWidget(buttons);
  resize(640, 560);
}
