#include "host/store/folder/internal/folderqueryrun.h"

#include "host/session.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/deferredcopies.h"
#include "host/store/folder/internal/scratchwrites.h"
#include "host/store/folder/internal/tablefile.h"

namespace host {

bool FolderQueryRun::addInput(const QString& name, int* input, QString* schema, TableStructure* structure,
                              bool* missing, Status* error) {
  *missing = false;
  bool exists = false;
  // A table that stands for a deferred copy is read as its source (deferredcopies.h).
  const QString path = DeferredCopies::instance().readPath(Session::current().resolveTable(name, &exists));
  if (!exists) {
    *missing = true;
    *error = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(name)};
    return false;
  }
  // Names that reach the same file ("SrchHits.DB" and "SRCHHITS.DB") share one input.
  const auto found = inputOfPath_.constFind(path);
  if (found == inputOfPath_.cend()) {
    Database db;
    if (!db.open(path, Database::Mode::ReadOnly, error) || !TableFile::readStructure(db, structure, error)) {
      return false;
    }
    // Grouped posts to the input that could not be committed are missing from it.
    if (ScratchWrites::instance().takeFailure(path, error)) return false;
    *input = static_cast<int>(attached_.size());
    *schema = QStringLiteral("input%1").arg(*input);
    inputOfPath_.insert(path, *input);
    attached_.append({*schema, path});
    return true;
  }
  *input = found.value();
  *schema = attached_[*input].schema;
  return true;
}

bool FolderQueryRun::writeAnswer(const QString& answerTable, const QueryStatement& statement, Status* error) {
  bool exists = false;
  const QString target = Session::current().resolveTable(answerTable, &exists);
  const bool scratch = answerTable.trimmed().startsWith(QLatin1String(":PRIV:"), Qt::CaseInsensitive);
  QueryStatement written = statement;
  if (exists) {
    // A table that stands for a deferred copy has its source's structure. One whose
    // structure cannot be read is replaced by the answer's own.
    Database db;
    TableStructure replaced;
    Status unread;
    if (db.open(DeferredCopies::instance().readPath(target), Database::Mode::ReadOnly, &unread) &&
        TableFile::readStructure(db, &replaced, &unread)) {
      written.answer = answerStructure(statement.answer, replaced);
    }
  }
  return host::writeAnswer(attached_, written, target, scratch, error);
}

}  // namespace host
