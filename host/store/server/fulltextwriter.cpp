#include "host/store/server/fulltextwriter.h"

#include <future>
#include <vector>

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
  // The words of a large batch are made on several threads: tokenizing is most of
  // the program's part of a build.
  QStringList vectors(documents.size());
  const qsizetype parts = documents.size() < 1000 ? 1 : qBound(1u, std::thread::hardware_concurrency(), 4u);
  std::vector<QSet<QString>> partWords(parts);
  std::vector<std::future<void>> running;
  for (qsizetype part = 0; part < parts; ++part)
    running.push_back(std::async(parts == 1 ? std::launch::deferred : std::launch::async, [&, part] {
      for (qsizetype i = part; i < documents.size(); i += parts)
        vectors[i] = documentVector(documents[i], &partWords[part]);
    }));
  for (std::future<void>& one : running) one.get();
  QSet<QString> words;
  for (const QSet<QString>& some : partWords) words.unite(some);
  CopyIn copy(connection_);
  if (!copy.begin(schema_.object("quennet_fulltext"), QStringLiteral("id, words, day"))) return copyFailed(copy, error);
  for (qsizetype i = 0; i < documents.size(); ++i) {
    const fulltext::DocumentText& document = documents[i];
    const QVariant day = document.date ? QVariant::fromValue<qint64>(document.date) : QVariant();
    if (!copy.add({QVariant::fromValue<qint64>(document.id), vectors[i], day})) return copyFailed(copy, error);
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
