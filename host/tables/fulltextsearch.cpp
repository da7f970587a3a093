#include "host/tables/fulltextsearch.h"

#include "host/fulltext/queryparser.h"
#include "host/tables/internal/currentstore.h"

namespace host {

FullTextSearch::FullTextSearch() = default;
FullTextSearch::~FullTextSearch() = default;

bool FullTextSearch::engine() {
  if (!engine_) engine_ = currentStore().fullText();
  if (!engine_) {
    error_ = Status(StatusCode::NotFound, QStringLiteral("This catalogue has no full-text index"));
    return false;
  }
  return true;
}

bool FullTextSearch::parse(const QString& text, fulltext::Query* query) {
  error_ = Status::ok();
  errorColumn_ = 0;
  fulltext::QueryError failure;
  if (fulltext::parseQuery(text, query, &failure)) return true;
  error_ = Status(StatusCode::Syntax, failure.message);
  errorColumn_ = failure.column;
  return false;
}

bool FullTextSearch::run(const QString& text, FullTextOrder order, qint64 limit, FullTextHits* hits) {
  fulltext::Query query;
  return parse(text, &query) && run(query, order, limit, hits);
}

bool FullTextSearch::run(const fulltext::Query& query, FullTextOrder order, qint64 limit, FullTextHits* hits) {
  error_ = Status::ok();
  errorColumn_ = 0;
  *hits = {};
  return engine() && engine_->search(query, order, limit, hits, &error_);
}

bool FullTextSearch::documents(const QVector<qint64>& ids, QList<fulltext::DocumentText>* out) {
  error_ = Status::ok();
  return engine() && engine_->documents(ids, out, &error_);
}

bool FullTextSearch::state(FullTextState* state) {
  error_ = Status::ok();
  return engine() && engine_->state(state, &error_);
}

bool FullTextSearch::bringUpToDate(const FullTextProgress& progress) {
  error_ = Status::ok();
  return engine() && engine_->bringUpToDate(progress, &error_);
}

bool FullTextSearch::rebuild(const FullTextProgress& progress) {
  error_ = Status::ok();
  return engine() && engine_->rebuild(progress, &error_);
}

}  // namespace host
