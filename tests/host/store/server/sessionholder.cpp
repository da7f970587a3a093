// A user's session in a process of its own, for the server restart test: opens the
// catalogue in schema SCHEMA (private schema PRIVATE) on QUENNET_TEST_SERVER and
// answers one command a line from standard input with one line on standard output,
// "ok ..." or "failed REASON":
//
//   edit TABLE FIELD TEXT    stands on TABLE's first record, locks it and types TEXT
//                            into FIELD: a pending change; "ok OID ROW" names the lock
//   post                     moves to the next record, which posts the change
//   cancel                   drops the cursor's change, as a form does after a post
//                            failed (the form keeps what was typed itself)
//   type FIELD TEXT          types TEXT into FIELD of the record the form stands on
//   search TABLE FIELD TEXT  looks TEXT up in FIELD on a cursor kept open from the
//                            first search on: "ok found RECNO" or "ok not found"
//   status                   "ok " and every status line said so far, joined by " | "
//   close                    drops what is pending, as the form's way out does
//
// It holds its private schema as a session does (privateschemahold.h), taken again
// when the store reconnects.
//
//   server_session_holder SCHEMA PRIVATE

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "host/messages/messages.h"
#include "host/store/server/privateschemahold.h"
#include "host/store/server/serverstore.h"
#include "host/store/storecursor.h"

namespace {

void say(const QString& line) {
  std::printf("%s\n", qPrintable(QString(line).replace(QLatin1Char('\n'), QLatin1Char(' '))));
  std::fflush(stdout);
}

bool failed(const host::Status& why) {
  say(QStringLiteral("failed ") + why.message());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace host;
  QCoreApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: server_session_holder SCHEMA PRIVATE\n");
    return 2;
  }
  RecordingSink sink;
  setMessageSink(&sink);
  server::ServerStore store;
  Status why;
  if (!store.open(qEnvironmentVariable("QUENNET_TEST_SERVER"), QString::fromLocal8Bit(argv[1]),
                  QString::fromLocal8Bit(argv[2]), &why))
    return failed(why) ? 0 : 1;
  server::PrivateSchemaHold hold;
  LockHolder holder;
  if (!hold.connect(store.target(), &why) ||
      hold.take(store.privateSchema(), &holder, &why) != server::PrivateSchemaHold::Outcome::Held)
    return failed(why) ? 0 : 1;
  store.onReconnect(QStringLiteral("private schema hold"), [&hold] { return hold.retake(); });
  say(QStringLiteral("ready"));
  std::unique_ptr<StoreCursor> form;
  std::unique_ptr<StoreCursor> search;
  QTextStream in(stdin);
  QString line;
  while (in.readLineInto(&line)) {
    const QStringList words = line.split(QLatin1Char(' '));
    const QString command = words.value(0);
    if (command == QLatin1String("edit") && words.size() >= 4) {
      form = store.newCursor();
      const QString text = words.mid(3).join(QLatin1Char(' '));
      if (!form->open(words[1]) || !form->edit() || !form->home() || !form->lockRecord() ||
          !form->setFieldValue(form->fieldIndex(words[2]), text)) {
        failed(form->lastError());
        continue;
      }
      const server::Result row = store.connection().query(
          QStringLiteral("SELECT c.oid::bigint, t.quennet_row FROM pg_catalog.pg_class c, %1.%2 t "
                         "WHERE c.relname = $1 AND c.relnamespace = $2::regnamespace AND t.%3 = $3")
              .arg(store.connection().quoteIdentifier(store.schema()), store.connection().quoteIdentifier(words[1]),
                   store.connection().quoteIdentifier(form->structure().fields[0].name)),
          {words[1], store.schema(), form->fieldValue(0)});
      if (!row.isOk() || row.rowCount() != 1) {
        failed(row.status());
        continue;
      }
      say(QStringLiteral("ok %1 %2").arg(row.text(0, 0), row.text(0, 1)));
    } else if (command == QLatin1String("post") && form) {
      if (form->nextRecord())
        say(QStringLiteral("ok"));
      else
        failed(form->lastError());
    } else if (command == QLatin1String("cancel") && form) {
      if (form->cancelRecord())
        say(QStringLiteral("ok"));
      else
        failed(form->lastError());
    } else if (command == QLatin1String("type") && form && words.size() >= 3) {
      if (form->setFieldValue(form->fieldIndex(words[1]), words.mid(2).join(QLatin1Char(' '))))
        say(QStringLiteral("ok"));
      else
        failed(form->lastError());
    } else if (command == QLatin1String("search") && words.size() >= 4) {
      if (!search) {
        search = store.newCursor();
        if (!search->open(words[1])) {
          failed(search->lastError());
          search.reset();
          continue;
        }
      }
      const QString text = words.mid(3).join(QLatin1Char(' '));
      if (search->locate(search->fieldIndex(words[2]), text, false))
        say(QStringLiteral("ok found %1").arg(search->recNo()));
      else if (search->lastError().code() == StatusCode::NotFound)
        say(QStringLiteral("ok not found"));
      else
        failed(search->lastError());
    } else if (command == QLatin1String("status")) {
      QStringList said;
      for (const RecordingSink::Entry& entry : sink.entries())
        if (entry.kind == RecordingSink::Entry::Status && !entry.text.isEmpty()) said << entry.text;
      say(QStringLiteral("ok ") + said.join(QStringLiteral(" | ")));
    } else if (command == QLatin1String("close") && form) {
      if (form->cancelRecord() && form->close())
        say(QStringLiteral("ok"));
      else
        failed(form->lastError());
    } else {
      say(QStringLiteral("failed unknown command ") + line);
    }
  }
  return 0;
}
