#include "host/store/folder/internal/fulltextcatalogue.h"

#include "host/fulltext/indexfields.h"
#include "host/store/folder/internal/tablelocation.h"
#include "host/store/setwisesql.h"

namespace host {

using fulltext::catalogueSource;
using fulltext::DocumentText;
using fulltext::IndexField;

namespace {

QString tableOf(FullTextCatalogue::Source source) {
  const auto& s = catalogueSource();
  switch (source) {
    case FullTextCatalogue::Main:
      return s.mainTable;
    case FullTextCatalogue::Manufacturers:
      return s.manufacturerTable;
    case FullTextCatalogue::Keywords:
      return s.keywordTable;
    case FullTextCatalogue::Names:
      return s.nameTable;
    default:
      return s.manufacturerList;
  }
}

// The field a mark names: the document's ID, or for the list the manufacturer's code.
QString markedField(FullTextCatalogue::Source source) {
  return source == FullTextCatalogue::ManufacturerList ? catalogueSource().listCodeField : catalogueSource().keyField;
}

QString q(const QString& name) { return quoteIdentifier(name); }

bool failed(Database& db, Status* error) {
  *error = db.lastStatus();
  return false;
}

}  // namespace

QString FullTextCatalogue::schema(Source source) {
  static const char* names[] = {"quennet_main", "quennet_manufacturers", "quennet_keywords", "quennet_names",
                                "quennet_list"};
  return QString::fromLatin1(names[source]);
}

bool FullTextCatalogue::path(Source source, QString* path, Status* error) {
  const TableLocation location = locateTable(tableOf(source));
  if (!location.exists) {
    *error = {StatusCode::NotFound, QStringLiteral("%1 is missing").arg(location.displayName)};
    return false;
  }
  *path = location.path;
  return true;
}

bool FullTextCatalogue::install(Source source, const QString& build, Status* error) {
  QString file;
  if (!path(source, &file, error)) return false;
  Database db;
  if (!db.open(file, Database::Mode::ReadWrite, error)) return false;
  if (db.isReadOnly()) {
    *error = {StatusCode::ReadOnly,
              QStringLiteral("%1 cannot be written, so its changes cannot be followed by the search index")
                  .arg(tableOf(source))};
    return false;
  }
  const QString key = q(markedField(source));
  // Every insert, change and removal marks the document in the change's own
  // transaction, whoever makes it.
  const QString sql =
      QStringLiteral(
          "BEGIN IMMEDIATE;"
          "CREATE TABLE IF NOT EXISTS quennet_fulltext_marks(seq INTEGER PRIMARY KEY AUTOINCREMENT, id);"
          "CREATE TRIGGER IF NOT EXISTS quennet_fulltext_insert AFTER INSERT ON records BEGIN "
          "INSERT INTO quennet_fulltext_marks(id) VALUES(new.%1); END;"
          "CREATE TRIGGER IF NOT EXISTS quennet_fulltext_update AFTER UPDATE ON records BEGIN "
          "INSERT INTO quennet_fulltext_marks(id) VALUES(old.%1); "
          "INSERT INTO quennet_fulltext_marks(id) SELECT new.%1 WHERE new.%1 IS NOT old.%1; END;"
          "CREATE TRIGGER IF NOT EXISTS quennet_fulltext_delete AFTER DELETE ON records BEGIN "
          "INSERT INTO quennet_fulltext_marks(id) VALUES(old.%1); END;"
          "INSERT OR REPLACE INTO quennet_meta(name, value) VALUES('fulltext', '%2');"
          "COMMIT;")
          .arg(key, build);
  if (!db.exec(sql, error)) {
    db.rollBack();
    return false;
  }
  return true;
}

bool FullTextCatalogue::readMarks(Database& index, Source source, QString* build, qint64* newestEver, qint64* waiting,
                                  Status* error) {
  const QString s = schema(source);
  {
    Statement meta(index, QStringLiteral("SELECT value FROM %1.quennet_meta WHERE name = 'fulltext'").arg(s));
    if (!meta.isValid()) return failed(index, error);
    *build = meta.step() ? meta.text(0) : QString();
    if (!meta.done() && meta.lastResult() != SQLITE_ROW) return failed(index, error);
  }
  *newestEver = 0;
  *waiting = 0;
  if (build->isEmpty()) return true;
  Statement marks(index, QStringLiteral("SELECT coalesce((SELECT seq FROM %1.sqlite_sequence WHERE name = "
                                        "'quennet_fulltext_marks'), 0), coalesce(max(seq), 0) FROM "
                                        "%1.quennet_fulltext_marks")
                             .arg(s));
  if (!marks.isValid()) {
    // Marks recorded without their table: the file is not the one the index knew.
    build->clear();
    return true;
  }
  if (!marks.step()) return failed(index, error);
  *newestEver = marks.integer(0);
  *waiting = marks.integer(1);
  return true;
}

bool FullTextCatalogue::clearMarks(Source source, qint64 seq, Status* error) {
  QString file;
  if (!path(source, &file, error)) return false;
  Database db;
  if (!db.open(file, Database::Mode::ReadWrite, error)) return false;
  return db.exec(QStringLiteral("DELETE FROM quennet_fulltext_marks WHERE seq <= %1").arg(seq), error);
}

bool FullTextCatalogue::forget(Database& copy, bool keepTriggers, Status* error) {
  QString sql = QStringLiteral("DELETE FROM quennet_meta WHERE name = 'fulltext';");
  if (!keepTriggers)
    sql += QStringLiteral(
        "DROP TRIGGER IF EXISTS quennet_fulltext_insert; DROP TRIGGER IF EXISTS quennet_fulltext_update;"
        "DROP TRIGGER IF EXISTS quennet_fulltext_delete; DROP TABLE IF EXISTS quennet_fulltext_marks;");
  return copy.exec(sql, error);
}

bool FullTextCatalogue::attachAll(Database& index, Status* error) {
  for (int source = 0; source < SourceCount; ++source) {
    QString file;
    if (!path(static_cast<Source>(source), &file, error)) return false;
    Statement attach(index, QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema(static_cast<Source>(source))));
    if (!attach.isValid()) return failed(index, error);
    attach.bind(1, readOnlyUri(file));
    if (!attach.step() && !attach.done()) {
      *error = {StatusCode::Io, QStringLiteral("The search index cannot read %1: %2")
                                    .arg(tableOf(static_cast<Source>(source)), index.lastStatus().message())};
      return false;
    }
  }
  return index.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS quennet_todo(id INTEGER PRIMARY KEY)"), error);
}

bool FullTextCatalogue::collectMarked(Database& index, const qint64* upTo, Status* error) {
  const auto& s = catalogueSource();
  QString sql = QStringLiteral("DELETE FROM temp.quennet_todo;");
  for (Source source : {Main, Manufacturers, Keywords, Names})
    sql += QStringLiteral(
               "INSERT OR IGNORE INTO temp.quennet_todo SELECT id FROM %1.quennet_fulltext_marks "
               "WHERE seq <= %2 AND id IS NOT NULL;")
               .arg(schema(source))
               .arg(upTo[source]);
  // A manufacturer renamed in the list changes every document that names it.
  sql += QStringLiteral(
             "INSERT OR IGNORE INTO temp.quennet_todo SELECT d.%1 FROM %2.records d JOIN %3.quennet_fulltext_marks k "
             "ON upper(d.%4) = upper(k.id) WHERE k.seq <= %5 AND d.%1 IS NOT NULL;")
             .arg(q(s.keyField), schema(Manufacturers), schema(ManufacturerList), q(s.manufacturerField))
             .arg(upTo[ManufacturerList]);
  // The todo list's size, so that the planner reads it first and looks each document up
  // rather than scanning every catalogue table (644 ms -> 2.6 ms at 1 000 000 documents).
  sql += QStringLiteral("ANALYZE temp.quennet_todo;");
  return index.exec(sql, error);
}

bool FullTextCatalogue::setTodo(Database& index, const QVector<qint64>& ids, Status* error) {
  if (!index.exec(QStringLiteral("DELETE FROM temp.quennet_todo"), error)) return false;
  Statement insert(index, QStringLiteral("INSERT OR IGNORE INTO temp.quennet_todo VALUES(?)"));
  if (!insert.isValid()) return failed(index, error);
  for (qint64 id : ids) {
    insert.bind(1, id);
    if (!insert.step() && !insert.done()) return failed(index, error);
    insert.reset();
  }
  return true;
}

namespace {

// One detail table read in ID order beside the main table's records.
class DetailStream {
 public:
  DetailStream(Database& index, const QString& sql) : statement_(index, sql) { advance(); }
  bool isValid() const { return statement_.isValid(); }
  bool failed() const { return !done_ && !statement_.done() && statement_.lastResult() != SQLITE_ROW; }
  // The entries of id, one a line; the stream moves past them.
  QString entriesOf(qint64 id) {
    QString text;
    while (!done_ && current_ < id) advance();
    while (!done_ && current_ == id) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += statement_.text(1);
      advance();
    }
    return text;
  }

 private:
  void advance() {
    if (!statement_.isValid() || !statement_.step()) {
      done_ = true;
      return;
    }
    current_ = statement_.integer(0);
  }
  Statement statement_;
  qint64 current_ = 0;
  bool done_ = false;
};

}  // namespace

bool FullTextCatalogue::readDocuments(Database& index, bool all, const std::function<bool(const DocumentText&)>& each,
                                      Status* error) {
  const auto& s = catalogueSource();
  const QString key = q(s.keyField);
  // A few documents: the list of IDs is read first and each looked up (CROSS JOIN
  // keeps SQLite from walking a whole table in ID order instead: 78 ms against
  // 0.1 ms for the main table of 1 000 000 documents).
  const auto from = [&](Source source) {
    return all ? QStringLiteral("%1.records r").arg(schema(source))
               : QStringLiteral("temp.quennet_todo t CROSS JOIN %1.records r ON r.%2 = t.id").arg(schema(source), key);
  };

  // The manufacturers' names, by code, from the list (a short table).
  QHash<QString, QString> names;
  {
    Statement list(index, QStringLiteral("SELECT upper(%1), %2 FROM %3.records")
                              .arg(q(s.listCodeField), q(s.listNameField), schema(ManufacturerList)));
    if (!list.isValid()) return failed(index, error);
    while (list.step()) names.insert(list.text(0), list.text(1));
    if (!list.done()) return failed(index, error);
  }

  QStringList columns;
  QList<int> columnField;
  for (int field = 0; field < fulltext::kIndexFieldCount; ++field) {
    for (const QString& name : s.mainFields[field]) {
      columns << QStringLiteral("r.") + q(name);
      columnField << field;
    }
  }
  const QString date = recordDateNumber(QStringLiteral("r.") + q(s.yearField), QStringLiteral("r.") + q(s.monthField),
                                        QStringLiteral("r.") + q(s.dayField));
  Statement main(index, QStringLiteral("SELECT r.%1, %2, %3 FROM %4 WHERE r.%1 IS NOT NULL ORDER BY r.%1")
                            .arg(key, columns.join(QStringLiteral(", ")), date, from(Main)));
  if (!main.isValid()) return failed(index, error);
  auto detail = [&](Source source, const QString& field) {
    return QStringLiteral(
               "SELECT r.%1, r.%2 FROM %3 WHERE r.%1 IS NOT NULL AND r.%2 IS NOT NULL "
               "ORDER BY r.%1, r.rowid")
        .arg(key, q(field), from(source));
  };
  DetailStream manufacturers(index, detail(Manufacturers, s.manufacturerField));
  DetailStream keywords(index, detail(Keywords, s.keywordField));
  DetailStream people(index, detail(Names, s.nameField));
  if (!manufacturers.isValid() || !keywords.isValid() || !people.isValid()) return failed(index, error);

  DocumentText document;
  while (main.step()) {
    document = {};
    document.id = main.integer(0);
    for (int i = 0; i < columns.size(); ++i) {
      QString& text = document.fields[columnField[i]];
      const QString value = main.text(i + 1);
      if (value.isEmpty()) continue;
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += value;
    }
    const QVariant day = main.value(columns.size() + 1);
    document.date = day.isNull() ? 0 : day.toLongLong();
    QStringList codes = manufacturers.entriesOf(document.id).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& code : codes) {
      const QString name = names.value(code.toUpper());
      if (!name.isEmpty()) code += QLatin1Char(' ') + name;
    }
    document.fields[static_cast<int>(IndexField::Manufacturer)] = codes.join(QLatin1Char('\n'));
    document.fields[static_cast<int>(IndexField::Keyword)] = keywords.entriesOf(document.id);
    document.fields[static_cast<int>(IndexField::Name)] = people.entriesOf(document.id);
    if (!each(document)) return false;
  }
  if (!main.done() || manufacturers.failed() || keywords.failed() || people.failed()) return failed(index, error);
  return true;
}

}  // namespace host
