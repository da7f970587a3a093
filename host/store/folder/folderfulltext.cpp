#include "host/store/folder/internal/folderfulltext.h"

#include <QFile>
#include <QSet>
#include <QStringTokenizer>
#include <QUuid>
#include <array>

#include "host/fulltext/indexfields.h"
#include "host/fulltext/tokenizer.h"
#include "host/session.h"
#include "host/store/folder/internal/fulltextcatalogue.h"
#include "host/store/folder/internal/journalmode.h"

namespace host {

using Source = FullTextCatalogue::Source;

namespace {

constexpr int kSources = FullTextCatalogue::SourceCount;

// The index file's tables as this version lays them out; an index of another
// layout is built again.
const QString kLayout = QStringLiteral("1");

QString schemaSql() {
  QStringList columns;
  for (const auto& field : fulltext::indexFields()) columns << QString::fromLatin1(field.column);
  return QStringLiteral(
             "CREATE VIRTUAL TABLE IF NOT EXISTS words USING fts5(%1, tokenize='ascii');"
             "CREATE TABLE IF NOT EXISTS terms(term TEXT PRIMARY KEY) WITHOUT ROWID;"
             "CREATE TABLE IF NOT EXISTS dates(id INTEGER PRIMARY KEY, day INTEGER NOT NULL);"
             "CREATE INDEX IF NOT EXISTS dates_day ON dates(day);"
             "CREATE TABLE IF NOT EXISTS taken(source INTEGER PRIMARY KEY, seq INTEGER NOT NULL);"
             "CREATE TABLE IF NOT EXISTS state(name TEXT PRIMARY KEY, value TEXT);")
      .arg(columns.join(QStringLiteral(", ")));
}

bool failed(Database& db, Status* error) {
  *error = db.lastStatus();
  return false;
}

}  // namespace

struct FolderFullText::Standing {
  FullTextState::Kind kind = FullTextState::Kind::Missing;
  QString build;
  std::array<qint64, kSources> taken{};
  std::array<qint64, kSources> waiting{};
};

QString FolderFullText::indexPath() { return Session::current().workDir() + QStringLiteral("/FULLTEXT.IDX"); }

bool FolderFullText::open(bool create, Status* error) {
  if (index_.isOpen()) return true;
  const QString path = indexPath();
  if (!create && !QFile::exists(path)) {
    *error = {StatusCode::NotFound, QStringLiteral("The search index has not been built")};
    return false;
  }
  if (!index_.open(path, create ? Database::Mode::Create : Database::Mode::ReadWrite, error)) return false;
  bool ok = registerNearFunction(index_, error) && (index_.isReadOnly() || applyJournalMode(index_, error)) &&
            FullTextCatalogue::attachAll(index_, error);
  if (ok && create) ok = index_.exec(schemaSql(), error);
  if (!ok) index_.close();
  return ok;
}

bool FolderFullText::readStanding(Standing* standing, Status* error) {
  *standing = {};
  if (!QFile::exists(indexPath())) return true;  // Missing
  if (!open(false, error)) return false;
  {
    Statement build(index_, QStringLiteral("SELECT value FROM state WHERE name = 'build'"));
    if (!build.isValid()) {
      // No state table: an index file that was never finished.
      standing->kind = FullTextState::Kind::Missing;
      return true;
    }
    if (build.step()) standing->build = build.text(0);
    if (standing->build.isEmpty()) return true;  // Missing
    Statement layout(index_, QStringLiteral("SELECT value FROM state WHERE name = 'layout'"));
    if (!layout.isValid()) return failed(index_, error);
    if (!layout.step() || layout.text(0) != kLayout) {
      standing->kind = FullTextState::Kind::Outdated;
      return true;
    }
    Statement taken(index_, QStringLiteral("SELECT source, seq FROM taken"));
    if (!taken.isValid()) return failed(index_, error);
    while (taken.step()) {
      const qint64 source = taken.integer(0);
      if (source >= 0 && source < kSources) standing->taken[source] = taken.integer(1);
    }
    if (!taken.done()) return failed(index_, error);
  }
  standing->kind = FullTextState::Kind::Current;
  for (int source = 0; source < kSources; ++source) {
    QString build;
    qint64 newestEver = 0;
    if (!FullTextCatalogue::readMarks(index_, static_cast<Source>(source), &build, &newestEver,
                                      &standing->waiting[source], error))
      return false;
    // Another build's file, or one put back from an older copy (its marks stop
    // short of what the index has taken in from it).
    if (build != standing->build || newestEver < standing->taken[source]) {
      standing->kind = FullTextState::Kind::Outdated;
      return true;
    }
    if (standing->waiting[source] > 0) standing->kind = FullTextState::Kind::Behind;
  }
  return true;
}

bool FolderFullText::todoCount(qint64* count, Status* error) {
  Statement statement(index_, QStringLiteral("SELECT count(*) FROM temp.quennet_todo"));
  if (!statement.isValid() || !statement.step()) return failed(index_, error);
  *count = statement.integer(0);
  return true;
}

qint64 FolderFullText::countMarked(const Standing& standing) {
  Status ignored;
  qint64 count = 0;
  if (!FullTextCatalogue::collectMarked(index_, standing.waiting.data(), &ignored) || !todoCount(&count, &ignored))
    return 0;
  return count;
}

namespace {

// True when the index file is there but is no whole index (damaged, or not an
// SQLite file at all); a file that cannot be reached says nothing of the kind.
bool indexFileDamaged(const QString& path) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  int result = opened;
  if (opened == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    result = sqlite3_prepare_v2(db, "SELECT count(*) FROM words", -1, &statement, nullptr);
    if (result == SQLITE_OK) result = sqlite3_step(statement) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  const int primary = result & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

}  // namespace

bool FolderFullText::state(FullTextState* state, Status* error) {
  Standing standing;
  if (!readStanding(&standing, error)) {
    if (!indexFileDamaged(indexPath())) return false;
    index_.close();
    *state = {FullTextState::Kind::Damaged, 0};
    return true;
  }
  state->kind = standing.kind;
  // Only a caller that asks is told how many: a search takes them in without counting.
  state->waiting = standing.kind == FullTextState::Kind::Behind ? countMarked(standing) : 0;
  return true;
}

bool FolderFullText::writeTerms(bool all, const QSet<QString>& terms, Status* error) {
  // A whole build takes its words from FTS5's vocabulary in one pass, cheaper than
  // gathering them document by document.
  if (all)
    return index_.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.quennet_vocabulary USING fts5vocab(main, words, row);"
                                      "INSERT OR IGNORE INTO terms(term) SELECT term FROM temp.quennet_vocabulary;"
                                      "DROP TABLE temp.quennet_vocabulary;"),
                       error);
  Statement term(index_, QStringLiteral("INSERT OR IGNORE INTO terms(term) VALUES(?)"));
  if (!term.isValid()) return failed(index_, error);
  for (const QString& word : terms) {
    term.bind(1, word);
    if (!term.step() && !term.done()) return failed(index_, error);
    term.reset();
  }
  return true;
}

bool FolderFullText::writeDocuments(bool all, const FullTextProgress& progress, qint64 total, Status* error) {
  QStringList places;
  for (int i = 0; i <= fulltext::kIndexFieldCount; ++i) places << QStringLiteral("?");
  Statement words(index_, QStringLiteral("INSERT INTO words(rowid, %1) VALUES(%2)")
                              .arg(QStringLiteral("title, source, publication, court, casenumber, casename, summary, "
                                                  "seealso, xrefs, itemtype, manufacturer, keyword, name, volume, "
                                                  "issue"),
                                   places.join(QStringLiteral(", "))));
  Statement dates(index_, QStringLiteral("INSERT INTO dates(id, day) VALUES(?, ?)"));
  if (!words.isValid() || !dates.isValid()) return failed(index_, error);
  // Every word indexed, for the patterns of queries ("wom?n", "*cone"): FTS5's own
  // vocabulary would count each word's documents at every look-up.
  QSet<QString> terms;
  qint64 done = 0;
  bool stopped = false;
  bool writeFailed = false;
  const bool read = FullTextCatalogue::readDocuments(
      index_, all,
      [&](const fulltext::DocumentText& document) {
        words.bind(1, document.id);
        for (int field = 0; field < fulltext::kIndexFieldCount; ++field) {
          const QString text = fulltext::indexText(document.fields[field]);
          if (!all)
            for (const QStringView word : QStringTokenizer(text, QLatin1Char(' ')))
              if (!word.isEmpty()) terms.insert(word.toString());
          words.bind(field + 2, text);
        }
        if (!words.step() && !words.done()) {
          writeFailed = true;
          return false;
        }
        words.reset();
        if (document.date > 0) {
          dates.bind(1, document.id);
          dates.bind(2, document.date);
          if (!dates.step() && !dates.done()) {
            writeFailed = true;
            return false;
          }
          dates.reset();
        }
        ++done;
        if (progress && done % 2000 == 0 && !progress(done, total)) {
          stopped = true;
          return false;
        }
        return true;
      },
      error);
  if (stopped) {
    *error = {StatusCode::Io, QStringLiteral("The search index was not built: stopped")};
    return false;
  }
  if (writeFailed) return failed(index_, error);
  if (!read) return false;
  if (!writeTerms(all, terms, error)) return false;
  // The last word on stopping comes before anything is committed.
  if (progress && done % 2000 != 0 && !progress(done, total)) {
    *error = {StatusCode::Io, QStringLiteral("The search index was not built: stopped")};
    return false;
  }
  return true;
}

bool FolderFullText::takeIn(const Standing& seen, const FullTextProgress& progress, Status* error) {
  const auto cannotWrite = [&] {
    *error = {StatusCode::ReadOnly,
              QStringLiteral("The search index is behind the catalogue (%1 changed documents) and its folder "
                             "cannot be written, so it cannot be brought up to date")
                  .arg(countMarked(seen))};
    return false;
  };
  if (index_.isReadOnly()) return cannotWrite();
  if (!index_.exec(QStringLiteral("BEGIN IMMEDIATE"), error)) {
    if ((sqlite3_errcode(index_.handle()) & 0xff) == SQLITE_READONLY) return cannotWrite();
    return false;
  }
  // Another process may have taken the marks in while this one waited for the lock.
  Standing standing;
  bool ok = readStanding(&standing, error);
  if (ok && standing.kind == FullTextState::Kind::Behind) {
    qint64 marked = 0;
    ok = FullTextCatalogue::collectMarked(index_, standing.waiting.data(), error) && todoCount(&marked, error) &&
         index_.exec(QStringLiteral("DELETE FROM words WHERE rowid IN (SELECT id FROM temp.quennet_todo);"
                                    "DELETE FROM dates WHERE id IN (SELECT id FROM temp.quennet_todo);"),
                     error) &&
         writeDocuments(false, progress, marked, error);
    for (int source = 0; ok && source < kSources; ++source) {
      if (standing.waiting[source] <= standing.taken[source]) continue;
      ok = index_.exec(QStringLiteral("INSERT OR REPLACE INTO taken(source, seq) VALUES(%1, %2)")
                           .arg(source)
                           .arg(standing.waiting[source]),
                       error);
    }
  }
  if (!ok || !index_.exec(QStringLiteral("COMMIT"), error)) {
    const bool readOnly = (sqlite3_errcode(index_.handle()) & 0xff) == SQLITE_READONLY;
    index_.rollBack();
    return readOnly ? cannotWrite() : false;
  }
  // What was taken in may go; a mark left by a failure here is taken in again.
  for (int source = 0; source < kSources; ++source) {
    Status ignored;
    if (standing.waiting[source] > 0)
      FullTextCatalogue::clearMarks(static_cast<Source>(source), standing.waiting[source], &ignored);
  }
  return true;
}

bool FolderFullText::rebuild(const FullTextProgress& progress, Status* error) {
  const QString build = QUuid::createUuid().toString(QUuid::WithoutBraces);
  for (int source = 0; source < kSources; ++source)
    if (!FullTextCatalogue::install(static_cast<Source>(source), build, error)) return false;

  index_.close();
  if (!open(true, error)) {
    // A file that cannot be opened as an index is made anew.
    if (error->code() == StatusCode::ReadOnly || error->code() == StatusCode::NotFound) return false;
    QFile::remove(indexPath());
    if (!open(true, error)) return false;
  }
  if (index_.isReadOnly()) {
    *error = {StatusCode::ReadOnly,
              QStringLiteral("The search index cannot be built: %1 cannot be written").arg(indexPath())};
    return false;
  }
  QStringList columns;
  if (!index_.exec(QStringLiteral("BEGIN IMMEDIATE;"
                                  "DROP TABLE IF EXISTS terms; DROP TABLE IF EXISTS words;"
                                  "DROP TABLE IF EXISTS dates; DROP TABLE IF EXISTS taken;"
                                  "DROP TABLE IF EXISTS state;") +
                       schemaSql(),
                   error)) {
    index_.rollBack();
    return false;
  }
  // The marks read here start each file's snapshot: the documents read next are
  // as they stood then, and every mark up to here is in them.
  std::array<qint64, kSources> newest{};
  std::array<qint64, kSources> waiting{};
  bool ok = true;
  for (int source = 0; ok && source < kSources; ++source) {
    QString seenBuild;
    ok = FullTextCatalogue::readMarks(index_, static_cast<Source>(source), &seenBuild, &newest[source],
                                      &waiting[source], error);
  }
  qint64 total = 0;
  if (ok) {
    Statement count(
        index_,
        QStringLiteral("SELECT count(*) FROM %1.records").arg(FullTextCatalogue::schema(FullTextCatalogue::Main)));
    ok = count.isValid() && count.step();
    if (ok)
      total = count.integer(0);
    else
      failed(index_, error);
  }
  ok = ok && writeDocuments(true, progress, total, error);
  for (int source = 0; ok && source < kSources; ++source)
    ok = index_.exec(QStringLiteral("INSERT INTO taken(source, seq) VALUES(%1, %2)").arg(source).arg(newest[source]),
                     error);
  ok = ok &&
       index_.exec(
           QStringLiteral("INSERT INTO state(name, value) VALUES('build', '%1'), ('layout', '%2')").arg(build, kLayout),
           error) &&
       index_.exec(QStringLiteral("COMMIT"), error);
  if (!ok) {
    index_.rollBack();
    return false;
  }
  for (int source = 0; source < kSources; ++source) {
    Status ignored;
    if (waiting[source] > 0) FullTextCatalogue::clearMarks(static_cast<Source>(source), waiting[source], &ignored);
  }
  return true;
}

bool FolderFullText::bringUpToDate(const FullTextProgress& progress, Status* error) {
  Standing standing;
  if (!readStanding(&standing, error)) {
    // An index file that cannot be read as one is built again; a catalogue file
    // that cannot be read stays a failure.
    if (!indexFileDamaged(indexPath())) return false;
    index_.close();
    QFile::remove(indexPath());
    QFile::remove(indexPath() + QStringLiteral("-wal"));
    QFile::remove(indexPath() + QStringLiteral("-shm"));
    return rebuild(progress, error);
  }
  switch (standing.kind) {
    case FullTextState::Kind::Current:
      return true;
    case FullTextState::Kind::Behind:
      return takeIn(standing, progress, error);
    default:
      return rebuild(progress, error);
  }
}

bool FolderFullText::documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out, Status* error) {
  out->clear();
  if (ids.isEmpty()) return true;
  // Documents are read from the catalogue as it stands, not from the index.
  Database reader;
  if (!reader.open(QStringLiteral(":memory:"), Database::Mode::Create, error) ||
      !FullTextCatalogue::attachAll(reader, error))
    return false;
  QHash<qint64, fulltext::DocumentText> found;
  if (!FullTextCatalogue::setTodo(reader, ids, error) || !FullTextCatalogue::readDocuments(
                                                             reader, false,
                                                             [&](const fulltext::DocumentText& document) {
                                                               found.insert(document.id, document);
                                                               return true;
                                                             },
                                                             error))
    return false;
  for (qint64 id : ids)
    if (found.contains(id)) out->append(found.value(id));
  return true;
}

}  // namespace host
