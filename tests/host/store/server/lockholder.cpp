// The second user of the lock tests, in a process of its own: connects as the
// second test role, standing for USER on MACHINE, takes the record locks it is
// given and says "held", then waits to be killed. It never frees them itself.
//
//   server_lock_holder USER MACHINE TABLE_OID RECORD [TABLE_OID RECORD ...]
// The connection string comes from QUENNET_TEST_SERVER_SECOND.

#include <unistd.h>

#include <cstdio>

#include "host/store/server/connection.h"
#include "host/store/server/recordlocks.h"

int main(int argc, char** argv) {
  using namespace host::server;
  if (argc < 5 || (argc - 3) % 2 != 0) {
    std::fprintf(stderr, "usage: server_lock_holder USER MACHINE TABLE_OID RECORD [TABLE_OID RECORD ...]\n");
    return 2;
  }
  Connection connection;
  host::Status why;
  const ClientIdentity identity{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
  if (!connection.open(qEnvironmentVariable("QUENNET_TEST_SERVER_SECOND"), identity, &why)) {
    std::fprintf(stderr, "%s\n", qPrintable(why.message()));
    return 1;
  }
  RecordLocks locks(connection);
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!locks.acquire(QByteArray(argv[i]).toUInt(), QByteArray(argv[i + 1]).toLongLong(), &why)) {
      std::fprintf(stderr, "%s\n", qPrintable(why.message()));
      return 1;
    }
  }
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) pause();
}
