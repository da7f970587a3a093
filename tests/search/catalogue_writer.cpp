// catalogue_writer DIR FIRST_ID COUNT: adds COUNT random documents to the catalogue
// in DIR, one at a time, as another user's process would while a search runs.
// Prints "started" once it has opened the catalogue (on the server, the one named by
// QUENNET_TEST_SERVER_SCHEMA). Exit code 0 when every write
// succeeded.

#include <QCoreApplication>
#include <cstdio>

#include "host/session.h"
#include "servercatalogue.h"
#include "tests/search/randomcatalogue.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 4) return 2;
  host::Session::current().setWorkDir(arguments[1]);
  // On the server: the catalogue the parent made, by its schema.
  host::testing::ServerCatalogue server;
  host::Status why;
  if (qEnvironmentVariable("QUENNET_TEST_STORE") == QLatin1String("server") &&
      !server.attach(qEnvironmentVariable("QUENNET_TEST_SERVER_SCHEMA"), &why)) {
    std::fprintf(stderr, "cannot open the catalogue: %s\n", qPrintable(why.message()));
    return 1;
  }
  const qint32 first = arguments[2].toInt();
  const int count = arguments[3].toInt();
  QRandomGenerator random(first);
  std::printf("started\n");
  std::fflush(stdout);
  for (int i = 0; i < count; ++i) {
    if (!testing_search::addRandomDocuments(random, first + i, 1)) {
      std::fprintf(stderr, "cannot add document %d\n", first + i);
      return 1;
    }
  }
  return 0;
}
