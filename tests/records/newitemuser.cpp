// One user of the New Item race: opens the real record form on a catalogue and, COUNT
// times, presses New Item and types a title of its own into the record it is shown.
//   records_newitemuser WORKDIR PRIVDIR USER COUNT
// A press that finds the counter locked is pressed again, as a user would. Prints
// "typed ID TITLE" for each title, after its record was left (so it was posted),
// and "box TITLE: TEXT" or "ask TITLE: TEXT" for anything else the form said.

#include <QApplication>
#include <QPushButton>
#include <iostream>

#include "app/modules.h"
#include "host/forms/fieldbox.h"
#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/messages/messages.h"
#include "host/session.h"
#include "host/tables/storechoice.h"

namespace {

const QString kCounterLocked = QStringLiteral("Could Not Lock\nTable: AUTONUM Record!");

void press(host::Form& form, const QString& caption) {
  for (QPushButton* button : form.page()->findChildren<QPushButton*>()) {
    if (button->text() == caption) button->click();
  }
}

enum class Said { Nothing, CounterLocked, Other };

// Prints what the form said since the last call, but for the counter's lock box;
// says whether that box, or anything else, was among it.
Said report(host::RecordingSink& sink) {
  Said said = Said::Nothing;
  for (const host::RecordingSink::Entry& entry : sink.entries()) {
    if (entry.kind == host::RecordingSink::Entry::Box && entry.text.startsWith(kCounterLocked)) {
      if (said == Said::Nothing) said = Said::CounterLocked;
    } else if (entry.kind == host::RecordingSink::Entry::Box) {
      said = Said::Other;
      std::cout << "box " << qPrintable(entry.title) << ": " << qPrintable(entry.text) << std::endl;
    } else if (entry.kind == host::RecordingSink::Entry::Question) {
      std::cout << "ask " << qPrintable(entry.title) << ": " << qPrintable(entry.text) << std::endl;
      said = Said::Other;
    }
  }
  sink.clear();
  return said;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 5) {
    std::cout << "usage: records_newitemuser WORKDIR PRIVDIR USER COUNT" << std::endl;
    return 1;
  }
  const QString catalogue = QString::fromLocal8Bit(argv[1]);
  if (host::isServerCatalogue(catalogue)) {
    // A catalogue on a server (its schema in QUENNET_SCHEMA): PRIVDIR names the
    // user's private schema.
    qputenv("QUENNET_PRIVATE_SCHEMA", argv[2]);
    host::Status why;
    if (!host::openServerCatalogue(catalogue, &why)) {
      std::cout << qPrintable(why.message()) << std::endl;
      return 1;
    }
  } else {
    host::Session::current().setWorkDir(catalogue);
    host::Session::current().setPrivDir(QString::fromLocal8Bit(argv[2]));
  }
  const QString user = QString::fromLocal8Bit(argv[3]);
  const int count = QString::fromLocal8Bit(argv[4]).toInt();
  host::RecordingSink sink;
  host::setMessageSink(&sink);
  registerModules();
  host::FormHandle handle;
  if (!handle.open(QStringLiteral("XavDesk.FDL"))) return 1;
  host::Form& form = *handle.form();
  auto* title = qobject_cast<host::FieldBox*>(form.object(QStringLiteral("Title")).widget());
  QString typed;
  for (int i = 1; i <= count; ++i) {
    Said said = Said::CounterLocked;
    for (int attempt = 0; attempt < 1000 && said == Said::CounterLocked; ++attempt) {
      press(form, QStringLiteral("New Item"));
      said = report(sink);
    }
    // The record left was posted by New Item.
    if (!typed.isEmpty()) std::cout << qPrintable(typed) << std::endl;
    // Only a press that said nothing added a record: after any other box the form
    // still shows the record this user typed into before.
    if (said != Said::Nothing) return 1;
    const QString text = QStringLiteral("%1 ITEM %2").arg(user).arg(i);
    QString reason;
    if (!title || !title->typeText(text, &reason)) return 1;
    typed = QStringLiteral("typed %1 %2").arg(form.value(QStringLiteral("ID")).toLongLong()).arg(text);
  }
  const bool closed = form.close();
  report(sink);
  if (closed && !typed.isEmpty()) std::cout << qPrintable(typed) << std::endl;
  host::setMessageSink(nullptr);
  return closed ? 0 : 1;
}
