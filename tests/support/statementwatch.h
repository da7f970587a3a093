#pragma once
// Watches the SQLite statements of every connection the process opens while a watch
// exists, so that a test can act at an exact moment of the folder store's work (as
// another user's process would then): as a statement starts, or as it ends. One
// watch at a time; connections opened before it are not watched.

#include <sqlite3.h>

#include <QString>
#include <functional>

namespace testing_support {

class StatementWatch {
 public:
  enum class Moment { Starts, Ends };
  StatementWatch(Moment moment, std::function<void(sqlite3_stmt*)> seen);
  ~StatementWatch();
  StatementWatch(const StatementWatch&) = delete;
  StatementWatch& operator=(const StatementWatch&) = delete;

  // The file of the connection's database by that name ("main", an attached one's),
  // canonical; empty for none.
  static QString fileOf(sqlite3_stmt* statement, const char* database = "main");

 private:
  static int watch(sqlite3* db, char**, const sqlite3_api_routines*);
  static int traced(unsigned, void*, void* statement, void*);

  static inline StatementWatch* current_ = nullptr;
  Moment moment_;
  std::function<void(sqlite3_stmt*)> seen_;
};

}  // namespace testing_support
