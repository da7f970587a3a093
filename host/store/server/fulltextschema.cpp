#include "host/store/server/fulltextschema.h"

#include "host/fulltext/indexfields.h"
#include "host/store/server/connection.h"
#include "host/store/setwisesql.h"

namespace host::server {

namespace {

constexpr const char* kTriggerEvents[] = {"insert", "update", "delete", "truncate"};

// The columns of documentsSql() before the fields: the ID and the date.
constexpr int kLeadingColumns = 2;

QString literal(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

QString FullTextSources::oids() const {
  const auto oid = [](bool has, const ResolvedTable& table) { return QString::number(has ? table.table.oid : 0); };
  return QStringLiteral("main=%1,manufacturers=%2,keywords=%3,names=%4,list=%5")
      .arg(oid(true, main), oid(hasManufacturers, manufacturers), oid(hasKeywords, keywords), oid(hasNames, names),
           oid(hasList, list));
}

bool findFullTextSources(ServerStore& store, FullTextSources* sources, Status* error) {
  const fulltext::CatalogueSource& source = fulltext::catalogueSource();
  if (!store.resolve(source.mainTable, &sources->main, error)) return false;
  const auto find = [&](const QString& name, ResolvedTable* table, bool* has) {
    Status missing;
    *has = store.resolve(name, table, &missing);
    if (!*has && missing.code() != StatusCode::NotFound) {
      *error = missing;
      return false;
    }
    return true;
  };
  return find(source.manufacturerTable, &sources->manufacturers, &sources->hasManufacturers) &&
         find(source.keywordTable, &sources->keywords, &sources->hasKeywords) &&
         find(source.nameTable, &sources->names, &sources->hasNames) &&
         find(source.manufacturerList, &sources->list, &sources->hasList);
}

FullTextSchema::FullTextSchema(Connection& connection, const QString& schema)
    : connection_(connection), schema_(schema), s_(connection.quoteIdentifier(schema)) {}

QString FullTextSchema::object(const char* name) const { return s_ + QLatin1Char('.') + QLatin1String(name); }

QString FullTextSchema::objectsSql() const {
  return QStringLiteral(
             "CREATE TABLE %1.quennet_fulltext(id bigint PRIMARY KEY, words tsvector NOT NULL, day integer);"
             "CREATE INDEX quennet_fulltext_words_gin ON %1.quennet_fulltext USING gin (words);"
             "CREATE INDEX quennet_fulltext_day ON %1.quennet_fulltext (day);"
             "CREATE TABLE %1.quennet_fulltext_words(word text COLLATE \"C\" PRIMARY KEY);"
             "CREATE TABLE %1.quennet_fulltext_marks(seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
             "source text NOT NULL, id bigint);"
             "CREATE TABLE %1.quennet_fulltext_state(name text PRIMARY KEY, value text NOT NULL);"
             // TG_ARGV: the key column that names the document; for the list, also the
             // manufacturer table (quoted, qualified), its code and key columns.
             "CREATE OR REPLACE FUNCTION %1.quennet_fulltext_mark() RETURNS trigger "
             "LANGUAGE plpgsql SET search_path = '' AS $body$ "
             "DECLARE changed text; "
             "BEGIN "
             "IF TG_OP = 'TRUNCATE' THEN "
             "INSERT INTO %1.quennet_fulltext_marks(source, id) VALUES (TG_TABLE_NAME, NULL); RETURN NULL; "
             "END IF; "
             "FOREACH changed IN ARRAY CASE TG_OP WHEN 'INSERT' THEN ARRAY['new_rows'] "
             "WHEN 'DELETE' THEN ARRAY['old_rows'] ELSE ARRAY['old_rows', 'new_rows'] END LOOP "
             "IF TG_NARGS > 1 THEN "
             "EXECUTE pg_catalog.format('INSERT INTO %1.quennet_fulltext_marks(source, id) "
             "SELECT DISTINCT $1, d.%I FROM %s d WHERE d.%I IN (SELECT %I FROM %I) AND d.%I IS NOT NULL', "
             "TG_ARGV[3], TG_ARGV[1], TG_ARGV[2], TG_ARGV[0], changed, TG_ARGV[3]) USING TG_TABLE_NAME; "
             "ELSE "
             "EXECUTE pg_catalog.format('INSERT INTO %1.quennet_fulltext_marks(source, id) "
             "SELECT DISTINCT $1, %I FROM %I WHERE %I IS NOT NULL', TG_ARGV[0], changed, TG_ARGV[0]) "
             "USING TG_TABLE_NAME; "
             "END IF; "
             "END LOOP; "
             "RETURN NULL; END $body$;")
      .arg(s_);
}

QString FullTextSchema::triggersSql(const FullTextSources& sources) const {
  const fulltext::CatalogueSource& source = fulltext::catalogueSource();
  const QString function = object("quennet_fulltext_mark");
  QString sql;
  const auto put = [&](const ResolvedTable& table, const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : arguments) quoted << literal(argument);
    const QString args = quoted.join(QStringLiteral(", "));
    for (const char* event : kTriggerEvents) {
      const QString name = QStringLiteral("quennet_fulltext_%1").arg(QLatin1String(event));
      const QString upper = QString::fromLatin1(event).toUpper();
      QString transition;
      if (upper == QLatin1String("INSERT"))
        transition = QStringLiteral(" REFERENCING NEW TABLE AS new_rows");
      else if (upper == QLatin1String("UPDATE"))
        transition = QStringLiteral(" REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows");
      else if (upper == QLatin1String("DELETE"))
        transition = QStringLiteral(" REFERENCING OLD TABLE AS old_rows");
      sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;").arg(name, table.qualified);
      sql += QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3%4 FOR EACH STATEMENT EXECUTE FUNCTION %5(%6);")
                 .arg(name, upper, table.qualified, transition, function, args);
    }
  };
  put(sources.main, {source.keyField});
  if (sources.hasManufacturers) put(sources.manufacturers, {source.keyField});
  if (sources.hasKeywords) put(sources.keywords, {source.keyField});
  if (sources.hasNames) put(sources.names, {source.keyField});
  if (sources.hasList && sources.hasManufacturers)
    put(sources.list,
        {source.listCodeField, sources.manufacturers.qualified, source.manufacturerField, source.keyField});
  return sql;
}

bool FullTextSchema::objectsPresent(bool* any, bool* all, Status* error) const {
  const Result found = connection_.query(
      QStringLiteral("SELECT pg_catalog.to_regclass($1) IS NOT NULL, pg_catalog.to_regclass($1) IS NOT NULL AND "
                     "pg_catalog.to_regclass($2) IS NOT NULL AND pg_catalog.to_regclass($3) IS NOT NULL AND "
                     "pg_catalog.to_regclass($4) IS NOT NULL"),
      {object("quennet_fulltext_state"), object("quennet_fulltext"), object("quennet_fulltext_marks"),
       object("quennet_fulltext_words")});
  if (!found.isOk()) {
    *error = found.status();
    return false;
  }
  *any = found.boolean(0, 0);
  *all = found.boolean(0, 1);
  return true;
}

bool FullTextSchema::triggersInPlace(const FullTextSources& sources, bool* inPlace, Status* error) const {
  QStringList oids{QString::number(sources.main.table.oid)};
  if (sources.hasManufacturers) oids << QString::number(sources.manufacturers.table.oid);
  if (sources.hasKeywords) oids << QString::number(sources.keywords.table.oid);
  if (sources.hasNames) oids << QString::number(sources.names.table.oid);
  if (sources.hasList && sources.hasManufacturers) oids << QString::number(sources.list.table.oid);
  const Result found =
      connection_.query(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgrelid = ANY($1::oid[]) "
                                       "AND tgname LIKE 'quennet\\_fulltext\\_%' AND tgenabled <> 'D'"),
                        {QLatin1Char('{') + oids.join(QLatin1Char(',')) + QLatin1Char('}')});
  if (!found.isOk()) {
    *error = found.status();
    return false;
  }
  *inPlace = found.integer(0, 0) == qint64(oids.size()) * 4;
  return true;
}

QString FullTextSchema::documentsSql(const FullTextSources& sources, const QString& condition) const {
  const fulltext::CatalogueSource& source = fulltext::catalogueSource();
  const auto q = [&](const QString& name) { return connection_.quoteIdentifier(name); };
  const QString key = q(source.keyField);
  QStringList columns{QStringLiteral("m.") + key, recordDateNumber(QStringLiteral("m.") + q(source.yearField),
                                                                   QStringLiteral("m.") + q(source.monthField),
                                                                   QStringLiteral("m.") + q(source.dayField))};
  const auto detail = [&](bool has, const ResolvedTable& table, const QString& field) {
    if (!has) return QStringLiteral("NULL::text");
    return QStringLiteral(
               "(SELECT pg_catalog.string_agg(d.%1, E'\\n' ORDER BY d.quennet_row) FROM %2 d "
               "WHERE d.%3 = m.%3)")
        .arg(q(field), table.qualified, key);
  };
  for (int i = 0; i < fulltext::kIndexFieldCount; ++i) {
    const auto field = static_cast<fulltext::IndexField>(i);
    const QStringList& fields = source.mainFields.value(i);
    if (!fields.isEmpty()) {
      QStringList parts;
      for (const QString& name : fields) parts << QStringLiteral("m.%1::text").arg(q(name));
      columns << QStringLiteral("pg_catalog.concat_ws(E'\\n', %1)").arg(parts.join(QStringLiteral(", ")));
    } else if (field == fulltext::IndexField::Manufacturer) {
      if (!sources.hasManufacturers) {
        columns << QStringLiteral("NULL::text");
        continue;
      }
      // Each code, then that manufacturer's name in the list.
      const QString name = sources.hasList ? QStringLiteral("(SELECT l.%1 FROM %2 l WHERE l.%3 = d.%4 LIMIT 1)")
                                                 .arg(q(source.listNameField), sources.list.qualified,
                                                      q(source.listCodeField), q(source.manufacturerField))
                                           : QStringLiteral("NULL::text");
      columns << QStringLiteral(
                     "(SELECT pg_catalog.string_agg(pg_catalog.concat_ws(E'\\n', d.%1, %2), E'\\n' "
                     "ORDER BY d.quennet_row) FROM %3 d WHERE d.%4 = m.%4)")
                     .arg(q(source.manufacturerField), name, sources.manufacturers.qualified, key);
    } else if (field == fulltext::IndexField::Keyword) {
      columns << detail(sources.hasKeywords, sources.keywords, source.keywordField);
    } else if (field == fulltext::IndexField::Name) {
      columns << detail(sources.hasNames, sources.names, source.nameField);
    } else {
      columns << QStringLiteral("NULL::text");
    }
  }
  return QStringLiteral("SELECT %1 FROM %2 m WHERE m.%3 IS NOT NULL AND (%4) ORDER BY m.%3")
      .arg(columns.join(QStringLiteral(", ")), sources.main.qualified, key, condition);
}

void readDocument(const Result& rows, int row, fulltext::DocumentText* document) {
  document->id = rows.integer(row, 0);
  document->date = rows.isNull(row, 1) ? 0 : rows.integer(row, 1);
  for (int i = 0; i < fulltext::kIndexFieldCount; ++i)
    document->fields[i] = rows.isNull(row, kLeadingColumns + i) ? QString() : rows.text(row, kLeadingColumns + i);
}

}  // namespace host::server
