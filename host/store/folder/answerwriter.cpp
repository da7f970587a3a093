#include "host/store/folder/internal/answerwriter.h"

#include <QFile>
#include <filesystem>
#include <utility>

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/privatefolder.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tableregistry.h"

namespace host {

namespace {

const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

bool renameFile(const QString& from, const QString& to) {
  std::error_code failure;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), failure);
  return !failure;
}

// Attaches the inputs to the new answer file and fills it by one statement.
bool fill(const QList<AttachedInput>& inputs, const QueryStatement& statement, const QString& answerPath, bool scratch,
          Status* error) {
  Database db;
  if (!db.open(answerPath, Database::Mode::ReadWrite, error)) return false;
  // Until it replaces the target, the answer file is ours alone: a crash leaves only
  // a stray file, so a scratch answer needs neither journal nor sync.
  if (!db.exec(scratch ? QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;")
                       : QStringLiteral("PRAGMA synchronous=FULL;"),
               error)) {
    return false;
  }
  for (const AttachedInput& input : inputs) {
    Statement attach(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(input.schema)));
    attach.bind(1, readOnlyUri(input.path));
    if (!attach.isValid() || attach.step() || !attach.done()) {
      *error = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(input.path, db.lastStatus().message())};
      return false;
    }
  }
  QStringList columns;
  for (const FieldDef& field : statement.answer.fields) columns << quoteIdentifier(field.name);
  Statement insert(
      db, QStringLiteral("INSERT INTO main.records(%1) ").arg(columns.join(QStringLiteral(", "))) + statement.sql);
  if (!insert.isValid()) {
    *error = {StatusCode::Io, QStringLiteral("The query cannot run: %1").arg(db.lastStatus().message())};
    return false;
  }
  for (int i = 0; i < statement.parameters.size(); ++i) insert.bind(i + 1, statement.parameters[i]);
  if (insert.step() || !insert.done()) {
    *error = {StatusCode::Io, QStringLiteral("The query failed: %1").arg(db.lastStatus().message())};
    return false;
  }
  return true;
}

void removeWithSideFiles(const QString& path) {
  QFile::remove(path);
  for (const QString& side : kSideFiles) QFile::remove(path + side);
}

// Puts the answer file in place of the target; see the header for the side files.
bool replaceTarget(const QString& answerPath, const QString& targetPath, Status* error) {
  // Cursors of this process still open on the old file let go first: closing one
  // later would delete the new file's -wal by name.
  TableRegistry::instance().beforeReplace(targetPath);
  QList<std::pair<QString, QString>> moved;
  const auto restore = [&]() {
    for (const auto& [from, to] : moved) renameFile(to, from);
  };
  for (const QString& side : kSideFiles) {
    const QString file = targetPath + side;
    if (!QFile::exists(file)) continue;
    const QString aside = file + QStringLiteral(".stale");
    QFile::remove(aside);
    if (!renameFile(file, aside)) {
      restore();
      *error = {StatusCode::Io, QStringLiteral("Cannot replace %1: %2 cannot be moved").arg(targetPath, file)};
      return false;
    }
    moved << std::pair{file, aside};
  }
  if (!renameFile(answerPath, targetPath)) {
    restore();
    *error = {StatusCode::Io, QStringLiteral("Cannot replace %1").arg(targetPath)};
    return false;
  }
  for (const auto& pair : moved) QFile::remove(pair.second);
  return true;
}

}  // namespace

bool writeAnswer(const QList<AttachedInput>& inputs, const QueryStatement& statement, const QString& targetPath,
                 bool scratch, Status* error) {
  // Named for this process, so two processes answering into one shared table do not
  // write the same file.
  const QString answerPath = targetPath + temporarySuffix(TemporaryKind::Answer);
  removeWithSideFiles(answerPath);  // left by a run of this process that crashed
  if (!TableFile::create(answerPath, statement.answer, error, scratch)) return false;
  if (!fill(inputs, statement, answerPath, scratch, error) || !replaceTarget(answerPath, targetPath, error)) {
    removeWithSideFiles(answerPath);
    return false;
  }
  return true;
}

}  // namespace host
