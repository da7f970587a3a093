#include "app/findanywhere.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/indexupkeep.h"
#include "app/savesearchdialog.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formhost.h"
#include "host/forms/formruntime.h"
#include "host/forms/fulltextlistwindow.h"
#include "host/messages/messages.h"
#include "host/searches/searchlog.h"
#include "host/searches/searchrunner.h"
#include "host/tables/fulltextsearch.h"
#include "host/transfer/lastsearch.h"
#include "records/xavdesk.h"

namespace {

const QString kRecordForm = QStringLiteral("XavDesk.FDL");

// The open document record form, or the one opened now; nullptr when it cannot be
// had (said in a box).
records::XavDeskForm* recordForm() {
  for (host::Form* form : host::openForms()) {
    if (form->fileName().compare(kRecordForm, Qt::CaseInsensitive) == 0 && form->runtime()->isOpen())
      return qobject_cast<records::XavDeskForm*>(form);
  }
  host::FormHandle handle;
  if (!handle.open(kRecordForm)) {
    host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could Not Open\nForm: %1!").arg(kRecordForm));
    return nullptr;
  }
  return qobject_cast<records::XavDeskForm*>(handle.form());
}

}  // namespace

FindAnywhereOutcome findAnywhere(const QString& text) {
  FindAnywhereOutcome outcome;
  host::FullTextSearch search;
  host::fulltext::Query query;
  if (!search.parse(text, &query)) {
    outcome.said = search.errorText();
    outcome.errorColumn = search.errorColumn();
    host::msgInfo(QStringLiteral("ATTENTION"), search.errorText());
    return outcome;
  }
  QString notReady;
  if (!readySearchIndex(QApplication::activeWindow(), &notReady)) {
    outcome.said = QStringLiteral("The search index is not ready");
    host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Could Not Search\nthe full-text index!\n%1").arg(notReady));
    return outcome;
  }
  host::FullTextHits hits;
  if (!search.run(query, host::FullTextOrder::Rank, -1, &hits)) {
    outcome.said = QStringLiteral("The search failed");
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("Could Not Search\nthe full-text index!\n%1").arg(search.errorText()));
    return outcome;
  }
  // Recorded and logged whatever it found, as FINDER's searches are: an export of
  // the view names it, and the log keeps what was searched and found.
  host::LastSearch::saveQuery(text, hits.count);
  host::SearchLog().recordOrSay(host::SearchKind::Anywhere, text, hits.ids, hits.count);
  if (hits.ids.isEmpty()) {
    outcome.said = QStringLiteral("No documents hold %1").arg(text);
    host::msgInfo(QStringLiteral("Find Anywhere"), outcome.said);
    return outcome;
  }
  records::XavDeskForm* desk = recordForm();
  if (!desk) {
    outcome.said = QStringLiteral("The record form could not be opened");
    return outcome;
  }
  QWidget* shown = desk->runtime()->window();
  if (shown && !shown->isEnabled()) {
    outcome.said = QStringLiteral("The record form waits for FINDER");
    host::msgInfo(QStringLiteral("ATTENTION"),
                  QStringLiteral("Find Anywhere puts the record form on the documents it finds:\nfinish the search "
                                 "in FINDER first, then find again."));
    return outcome;
  }
  QString failure;
  bool filtered = false;
  desk->runtime()->dispatch([&] { filtered = desk->showOnly(hits.ids, &failure); });
  if (!filtered) {
    outcome.said = QStringLiteral("The record form could not show them");
    host::msgInfo(QStringLiteral("ERROR"), failure);
    return outcome;
  }
  QString reason;
  desk->runtime()->dispatch([&] { desk->runtime()->goToRecord(QString::number(hits.ids.first()), &reason); });
  host::FullTextListWindow::showFor(*desk, text, query, hits.ids, hits.count);
  outcome.shown = true;
  return outcome;
}

FindAnywhereDialog::FindAnywhereDialog(QWidget* parent)
    : QDialog(parent), query_(new QLineEdit(this)), said_(new QLabel(this)) {
  setObjectName(QStringLiteral("FindAnywhere"));
  setWindowTitle(QStringLiteral("Find Anywhere"));
  query_->setObjectName(QStringLiteral("Query"));
  query_->setPlaceholderText(QStringLiteral("silicone implant, \"breast implant\", implant! w/5 rupture, title:(...)"));
  query_->setToolTip(
      QStringLiteral("Words anywhere in a document: a blank between words means AND; OR, AND NOT, \"phrases\", "
                     "word! for any ending, w/N, pre/N, title: and the other field scopes (docs/guide.md)"));
  said_->setObjectName(QStringLiteral("FindAnywhereSaid"));
  said_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Find documents that hold:"), this));
  layout->addWidget(query_);
  layout->addWidget(said_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* run = buttons->addButton(QStringLiteral("Find"), QDialogButtonBox::AcceptRole);
  run->setObjectName(QStringLiteral("Find"));
  run->setDefault(true);
  QPushButton* save = buttons->addButton(QStringLiteral("Save..."), QDialogButtonBox::ActionRole);
  save->setObjectName(QStringLiteral("SaveQuery"));
  save->setToolTip(QStringLiteral("Keep the query under a name, yours or the team's (Edit > Searches runs it again)"));
  connect(save, &QPushButton::clicked, this, &FindAnywhereDialog::save);
  connect(buttons, &QDialogButtonBox::accepted, this, &FindAnywhereDialog::find);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(560);
}

bool FindAnywhereDialog::find() {
  const FindAnywhereOutcome outcome = findAnywhere(query_->text());
  said_->setText(outcome.said);
  if (outcome.shown) {
    accept();
    return true;
  }
  query_->setFocus();
  // The cursor where the fault is; otherwise the query selected, to type another.
  if (outcome.errorColumn > 0) {
    query_->setCursorPosition(outcome.errorColumn - 1);
  } else {
    query_->selectAll();
  }
  return false;
}

bool FindAnywhereDialog::save() {
  // A query is kept only as one that can be run again.
  host::FullTextSearch search;
  host::fulltext::Query parsed;
  if (!search.parse(query_->text(), &parsed)) {
    host::msgInfo(QStringLiteral("ATTENTION"), search.errorText());
    query_->setFocus();
    query_->setCursorPosition(search.errorColumn() - 1);
    return false;
  }
  askToSaveSearch(this, host::SearchKind::Anywhere, query_->text().trimmed());
  return true;
}

FindAnywhereCommand::FindAnywhereCommand(QWidget* window, QObject* parent)
    : QObject(parent), window_(window), action_(new QAction(QStringLiteral("Find &Anywhere..."), this)) {
  action_->setObjectName(QStringLiteral("FindAnywhere"));
  action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  // From any form: the shortcut is the window's, whichever form has the keyboard.
  action_->setShortcutContext(Qt::ApplicationShortcut);
  action_->setToolTip(QStringLiteral("Find documents by any word in any of their fields, ranked (Ctrl+Shift+F)"));
  connect(action_, &QAction::triggered, this, &FindAnywhereCommand::trigger);
  // Saved and logged queries run again as if typed here (Edit > Searches, the log).
  host::SearchRunner::setAnywhereRunner([this](const QString& query) {
    FindAnywhereDialog* dialog = trigger();
    dialog->queryBox()->setText(query);
    dialog->find();  // what it found or why not is said as for a query typed
    return true;
  });
}

FindAnywhereCommand::~FindAnywhereCommand() { host::SearchRunner::setAnywhereRunner({}); }

FindAnywhereDialog* FindAnywhereCommand::trigger() {
  if (auto* open = window_->findChild<FindAnywhereDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* dialog = new FindAnywhereDialog(window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}
