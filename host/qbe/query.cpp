#include "host/qbe/query.h"

#include "host/qbe/internal/qbeparser.h"
#include "host/qbe/internal/qbetranslator.h"
#include "host/tables/internal/currentstore.h"

namespace host {

class QueryData {
 public:
  bool haveQuery = false;
  qbe::QbeQuery query;
  Status lastError;
};

namespace {

// Makes the table of each image an input of the run, reading its structure once.
bool collectInputs(const qbe::QbeQuery& query, StoreQueryRun& run, QList<int>* imageInputs,
                   QList<qbe::QbeInput>* inputs, Status* error) {
  for (const qbe::QbeTableImage& image : query.images) {
    int input = -1;
    QString schema;
    TableStructure structure;
    bool missing = false;
    if (!run.addInput(image.tableName, &input, &schema, &structure, &missing, error)) {
      if (missing) {
        *error = {StatusCode::NotFound,
                  QStringLiteral("Line %1: table %2 does not exist").arg(image.line).arg(image.tableName)};
      }
      return false;
    }
    if (input == inputs->size()) inputs->append({schema, structure});
    imageInputs->append(input);
  }
  return true;
}

}  // namespace

Query::Query() : data_(std::make_unique<QueryData>()) {}

Query::~Query() = default;

bool Query::readFromString(const QString& text) {
  // A text that does not read leaves no earlier query to run by mistake.
  data_->haveQuery = false;
  data_->query = {};
  Status error;
  if (!qbe::parseQuery(text, &data_->query, &error)) {
    data_->query = {};
    data_->lastError = error;
    return false;
  }
  data_->haveQuery = true;
  data_->lastError = Status::ok();
  return true;
}

bool Query::executeQBE(const QString& answerTable) {
  Status& error = data_->lastError;
  error = Status::ok();
  if (!data_->haveQuery) {
    error = {StatusCode::WrongMode, QStringLiteral("No query text has been read")};
    return false;
  }
  if (answerTable.trimmed().isEmpty()) {
    error = {StatusCode::InvalidValue, QStringLiteral("No answer table was named")};
    return false;
  }
  Store& store = currentStore();
  const std::unique_ptr<StoreQueryRun> run = store.queryRun();
  QList<int> imageInputs;
  QList<qbe::QbeInput> inputs;
  if (!collectInputs(data_->query, *run, &imageInputs, &inputs, &error)) return false;
  qbe::QbeStatement statement;
  if (!qbe::translateQuery(data_->query, imageInputs, inputs, store.dialect(), &statement, &error)) return false;
  return run->writeAnswer(answerTable, statement, &error);
}

Status Query::lastError() const { return data_->lastError; }

}  // namespace host
