#include "host/store/server/fulltextwriter.h"

#include "host/store/server/connection.h"
#include "host/store/server/copyin.h"
#include "host/store/server/fulltextlexemes.h"
#include "host/store/server/fulltextschema.h"

namespace host::server {

namespace {

bool copyFailed(CopyIn& copy, Status* error) {
  *error = copy.lastError();
  copy.abandon();
  return false;
}

// text as one element of an array literal.
QString arrayElement(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

bool FullTextWriter::write(const QList<fulltext::DocumentText>& documents, Status* error) {
  if (documents.isEmpty()) return true;
  QSet<QString> words;
  CopyIn copy(connection_);
  if (!copy.begin(schema_.object("quennet_fulltext"), QStringLiteral("id, words, day")))
    return copyFailed(copy, error);
  for (const fulltext::DocumentText& document : documents) {
    const QVariant day = document.date ? QVariant::fromValue<qint64>(document.date) : QVariant();
    if (!copy.add({QVariant::fromValue<qint64>(document.id), documentVector(document, &words), day}))
      return copyFailed(copy, error);
  }
  qint64 rows = 0;
  if (!copy.finish(&rows)) return copyFailed(copy, error);
  if (wholeBuild_) {
    words_.unite(words);
    return true;
  }
  return addWords(words, error);
}

bool FullTextWriter::addWords(const QSet<QString>& words, Status* error) {
  if (words.isEmpty()) return true;
  QStringList elements;
  elements.reserve(words.size());
  for (const QString& word : words) elements << arrayElement(word);
  const Result added = connection_.query(
      QStringLiteral("INSERT INTO %1(word) SELECT pg_catalog.unnest($1::text[]) ON CONFLICT DO NOTHING")
          .arg(schema_.object("quennet_fulltext_words")),
      {QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}')});
  if (added.isOk()) return true;
  *error = added.status();
  return false;
}

bool FullTextWriter::finish(Status* error) {
  if (!wholeBuild_ || words_.isEmpty()) return true;
  CopyIn copy(connection_);
  if (!copy.begin(schema_.object("quennet_fulltext_words"), QStringLiteral("word"))) return copyFailed(copy, error);
  for (const QString& word : std::as_const(words_))
    if (!copy.add({word})) return copyFailed(copy, error);
  qint64 rows = 0;
  if (!copy.finish(&rows)) return copyFailed(copy, error);
  words_.clear();
  return true;
}

}  // namespace host::server
