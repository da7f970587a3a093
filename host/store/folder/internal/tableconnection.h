#pragma once
// One cursor's own connection to its table file and the statements prepared on it.
// Owning the connection alone means the cursor's read transactions, TEMP filter
// tables and prepared statements are its own, and PRAGMA data_version tells it when
// any other connection, in this process or another, has written the file.
//
// Statements are kept for the life of the connection: by their SQL text, or by a
// slot number the caller chooses when building the text would cost more than the
// statement's run (a locate once per hit). Every statement handed out is reset.
// close() finalizes them all; a pointer handed out is then dangling. Internal to
// the folder store.

#include <QElapsedTimer>
#include <QString>
#include <map>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/tablestructure.h"

namespace host {

// Resets a statement when the scope ends: a stepped statement that is not reset keeps
// its read transaction (and so an old snapshot) open.
class StatementReset {
 public:
  explicit StatementReset(Statement* statement) : statement_(statement) {}
  ~StatementReset() {
    if (statement_) statement_->reset();
  }
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;

 private:
  Statement* statement_;
};

class TableConnection {
 public:
  // Opens the table file read-write, or read-only when it cannot be written, with
  // the settings for its kind (scratch: a private work table), and reads its
  // structure. False with the reason; the connection is closed then.
  bool open(const QString& path, bool scratch, TableStructure* structure, Status* error);
  void close();
  bool isOpen() const { return db_.isOpen(); }
  // The file or its folder is write-protected.
  bool isReadOnly() const { return readOnly_; }
  Database& database() { return db_; }
  const Database& database() const { return db_; }

  // The statement for sql, reset; nullptr when it cannot be prepared (lastStatus()).
  Statement* prepared(const QString& sql);
  // The statement kept in slot, reset, or nullptr when the slot is empty.
  Statement* inSlot(int slot);
  // Prepares sql into slot; nullptr when it cannot be prepared.
  Statement* prepareInSlot(int slot, const QString& sql);
  // Forgets every kept statement (they may name TEMP tables that are going).
  void clearStatements();

  // PRAGMA data_version: changes when another connection has committed to the file.
  // -1 when it cannot be read.
  qint64 dataVersion();
  // True when the path no longer names the file this connection opened: another
  // process copied a table onto it (the copy renames a new file in), so this
  // connection reads and locks in a file nobody else will see again. A file that
  // cannot be looked at counts as replaced, so the caller opens it again and says why.
  // The file is looked at again only once kReplaceCheckMs have passed since the last
  // look, unless beforeWrite: a step or locate may read a file that old, as a run of
  // locates reads an old snapshot, but a write must go into the file others see.
  bool fileReplaced(bool beforeWrite);
  static constexpr qint64 kReplaceCheckMs = 200;

  Status lastStatus() const { return db_.lastStatus(); }
  // Io: "WHAT in TABLE: SQLite's last message".
  Status failure(const QString& what, const QString& tableName) const;

 private:
  Database db_;
  bool readOnly_ = false;
  QString path_;
  // The identity of the file opened, from before it was opened: a file renamed in
  // between is found at the next check, never missed.
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
  QElapsedTimer lastLook_;
  std::map<QString, Statement> statements_;
  std::map<int, Statement> slots_;
};

}  // namespace host
