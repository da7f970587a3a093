// A second user for the lock tests: holds the record lock on the first record of a
// table from another process until its standard input closes.
//   records_lockholder WORKDIR TABLE
// Prints "locked" once it holds the lock, or "failed: REASON" and exits 1.

#include <QString>
#include <cstdio>
#include <iostream>
#include <string>

#include "host/session.h"
#include "host/tables/storechoice.h"
#include "host/tables/tcursor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cout << "failed: usage: records_lockholder WORKDIR TABLE" << std::endl;
    return 1;
  }
  const QString catalogue = QString::fromLocal8Bit(argv[1]);
  host::Status why;
  if (host::isServerCatalogue(catalogue)) {
    // The catalogue on a server, its schema in QUENNET_SCHEMA.
    if (!host::openServerCatalogue(catalogue, &why)) {
      std::cout << "failed: " << why.message().toStdString() << std::endl;
      return 1;
    }
  } else {
    host::Session::current().setWorkDir(catalogue);
  }
  host::tCursor cursor;
  if (!cursor.open(QString::fromLocal8Bit(argv[2])) || !cursor.edit() || !cursor.lockRecord()) {
    std::cout << "failed: " << cursor.errorText().toStdString() << std::endl;
    return 1;
  }
  std::cout << "locked" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  cursor.close();
  return 0;
}
