#include "app/savesearchdialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "host/messages/messages.h"
#include "host/searches/savedsearches.h"

bool saveSearchAsking(host::SearchKind kind, const QString& text, const QString& name, bool team, QString* failure) {
  host::SavedSearches saved;
  bool taken = false;
  if (!saved.isTaken(name, team, &taken)) {
    *failure = saved.lastError().message();
    return false;
  }
  if (taken) {
    const QString whose = team ? QStringLiteral("The team has") : QStringLiteral("You have");
    const QString answer = host::ask(QStringLiteral("Save Search"),
                                     QStringLiteral("%1 a saved search named \"%2\".\nReplace it?").arg(whose, name),
                                     {QStringLiteral("Replace"), QStringLiteral("Cancel")}, QStringLiteral("Cancel"));
    if (answer != QLatin1String("Replace")) {
      failure->clear();
      return false;
    }
  }
  host::SavedSearch search;
  search.name = name.trimmed();
  search.team = team;
  search.kind = kind;
  search.text = text;
  if (saved.save(search, taken)) return true;
  *failure = saved.lastError().message();
  return false;
}

void askToSaveSearch(QWidget* parent, host::SearchKind kind, const QString& text, const QString& suggestedName,
                     std::function<void()> saved) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("SaveSearch"));
  dialog->setWindowTitle(QStringLiteral("Save Search"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QFormLayout(dialog);
  auto* shown = new QLabel(text, dialog);
  shown->setWordWrap(true);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addRow(kind == host::SearchKind::Criteria ? QStringLiteral("Criteria:") : QStringLiteral("Query:"), shown);
  auto* name = new QLineEdit(suggestedName, dialog);
  name->setObjectName(QStringLiteral("SearchName"));
  name->setMaxLength(80);
  layout->addRow(QStringLiteral("&Name:"), name);
  auto* team = new QCheckBox(QStringLiteral("Share with the &team (everyone in this catalogue sees it)"), dialog);
  team->setObjectName(QStringLiteral("ForTheTeam"));
  layout->addRow(team);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("Save"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("Cancel"));
  layout->addRow(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(save, &QPushButton::clicked, dialog, [=] {
    if (name->text().trimmed().isEmpty()) {
      host::msgInfo(QStringLiteral("Save Search"), QStringLiteral("Give the search a name."));
      return;
    }
    QString failure;
    if (!saveSearchAsking(kind, text, name->text().trimmed(), team->isChecked(), &failure)) {
      if (!failure.isEmpty())
        host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("The search could not be saved:\n%1").arg(failure));
      return;
    }
    host::message(QStringLiteral("Search saved as \"%1\"%2")
                      .arg(name->text().trimmed(), team->isChecked() ? QStringLiteral(" for the team") : QString()));
    if (saved) saved();
    dialog->accept();
  });
  dialog->setWindowModality(Qt::WindowModal);
  dialog->resize(520, dialog->sizeHint().height());
  dialog->open();
}
