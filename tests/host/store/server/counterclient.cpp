// One user pressing New Item over and over, in a process of its own, for the race
// between machines: takes the AUTONUM lock, reads the next number, writes the
// number after it and a document with the number taken, frees the lock. A refused
// lock is reported on standard output ("refused: REASON") and tried again, as a
// user would press the button again.
//
//   server_counter_client USER MACHINE SCHEMA COUNT
// Prints "took N" for each number it took. The connection string comes from
// QUENNET_TEST_SERVER_SECOND; the catalogue in SCHEMA holds AUTONUM.DB (one
// record) and DOCS.DB.

#include <unistd.h>

#include <cstdio>

#include "host/store/server/connection.h"
#include "host/store/server/recordlocks.h"
#include "host/store/server/schematables.h"
#include "host/store/server/statement.h"

namespace {

int failed(const host::Status& why) {
  std::fprintf(stderr, "%s\n", qPrintable(why.message()));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace host::server;
  if (argc != 5) {
    std::fprintf(stderr, "usage: server_counter_client USER MACHINE SCHEMA COUNT\n");
    return 2;
  }
  Connection connection;
  host::Status why;
  const ClientIdentity identity{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
  if (!connection.open(qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND"), identity, &why)) return failed(why);
  const QString schema = QString::fromLocal8Bit(argv[3]);
  const int count = QByteArray(argv[4]).toInt();
  SchemaTables tables(connection, schema, schema, true);
  ServerTable counter;
  ServerTable documents;
  if (!tables.find(QStringLiteral("AUTONUM.DB"), &counter, &why) ||
      !tables.find(QStringLiteral("DOCS.DB"), &documents, &why))
    return failed(why);
  Statement first(connection, QStringLiteral("SELECT quennet_row FROM %1 LIMIT 1").arg(tables.qualified(counter)));
  const Result row = first.run();
  if (!row.isOk() || row.rowCount() != 1) return failed(row.status());
  const qint64 record = row.integer(0, 0);
  Statement read(connection,
                 QStringLiteral("SELECT \"SequenceNo\" FROM %1 WHERE quennet_row = $1").arg(tables.qualified(counter)));
  Statement advance(
      connection,
      QStringLiteral("UPDATE %1 SET \"SequenceNo\" = $1 WHERE quennet_row = $2").arg(tables.qualified(counter)));
  Statement add(connection, QStringLiteral("INSERT INTO %1(\"DocID\") VALUES ($1)").arg(tables.qualified(documents)));
  RecordLocks locks(connection);
  for (int taken = 0; taken < count;) {
    if (!locks.acquire(counter.oid, record, &why)) {
      if (why.code() != host::StatusCode::Locked) return failed(why);
      std::printf("refused: %s\n", qPrintable(why.message()));
      usleep(1000);  // a user presses again, not at once
      continue;
    }
    const Result next = read.run({record});
    if (!next.isOk()) return failed(next.status());
    const qint64 number = next.integer(0, 0);
    const Result advanced = advance.run({number + 1, record});
    if (!advanced.isOk()) return failed(advanced.status());
    const Result added = add.run({number});
    if (!added.isOk()) return failed(added.status());
    if (!locks.release(counter.oid, record, &why)) return failed(why);
    std::printf("took %lld\n", static_cast<long long>(number));
    ++taken;
  }
  std::fflush(stdout);
  return 0;
}
