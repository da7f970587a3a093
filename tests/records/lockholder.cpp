// A second user for the lock tests: holds the record lock on the first record of a
// table from another process until its standard input closes, or for HOLD_MS only.
//   records_lockholder WORKDIR TABLE [HOLD_MS]
// Prints "locked" once it holds the lock, or "failed: REASON" and exits 1; with
// HOLD_MS it frees the lock after that long and prints "released".
//   records_lockholder WORKDIR AUTONUM take
// takes the next number of the counter, as New Item does, prints "took N" and ends.

#include <QString>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "host/session.h"
#include "host/tables/storechoice.h"
#include "host/tables/tcursor.h"

int main(int argc, char** argv) {
  const bool take = argc == 4 && std::string(argv[3]) == "take";
  if (argc != 3 && argc != 4) {
    std::cout << "failed: usage: records_lockholder WORKDIR TABLE [HOLD_MS | take]" << std::endl;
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
  if (take) {
    const qint64 number = cursor.fieldValue(QStringLiteral("SequenceNo")).toLongLong();
    if (!cursor.setFieldValue(QStringLiteral("SequenceNo"), number + 1) || !cursor.unlockRecord()) {
      std::cout << "failed: " << cursor.errorText().toStdString() << std::endl;
      return 1;
    }
    std::cout << "took " << number << std::endl;
    return cursor.close() ? 0 : 1;
  }
  std::cout << "locked" << std::endl;
  if (argc == 4) {  // HOLD_MS
    std::this_thread::sleep_for(std::chrono::milliseconds(QString::fromLocal8Bit(argv[3]).toInt()));
    cursor.close();
    std::cout << "released" << std::endl;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  cursor.close();
  return 0;
}
