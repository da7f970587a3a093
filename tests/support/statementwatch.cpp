#include "statementwatch.h"

#include <QFileInfo>

namespace testing_support {

StatementWatch::StatementWatch(Moment moment, std::function<void(sqlite3_stmt*)> seen)
    : moment_(moment), seen_(std::move(seen)) {
  current_ = this;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
}

StatementWatch::~StatementWatch() {
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
  current_ = nullptr;
}

QString StatementWatch::fileOf(sqlite3_stmt* statement, const char* database) {
  const char* file = sqlite3_db_filename(sqlite3_db_handle(statement), database);
  return file && *file ? QFileInfo(QString::fromUtf8(file)).canonicalFilePath() : QString();
}

int StatementWatch::watch(sqlite3* db, char**, const sqlite3_api_routines*) {
  if (current_) {
    sqlite3_trace_v2(db, current_->moment_ == Moment::Starts ? SQLITE_TRACE_STMT : SQLITE_TRACE_PROFILE, &traced,
                     nullptr);
  }
  return SQLITE_OK;
}

int StatementWatch::traced(unsigned, void*, void* statement, void*) {
  if (current_) current_->seen_(static_cast<sqlite3_stmt*>(statement));
  return 0;
}

}  // namespace testing_support
