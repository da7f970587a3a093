#include "host/qbe/query.h"

#include <QMap>

#include "host/qbe/answerwriter.h"
#include "host/qbe/qbeparser.h"
#include "host/qbe/qbetranslator.h"
#include "host/session.h"
#include "host/tables/database.h"
#include "host/tables/deferredcopies.h"
#include "host/tables/scratchwrites.h"
#include "host/tables/tablefile.h"

namespace host {

class QueryData {
 public:
  bool haveQuery = false;
  qbe::QbeQuery query;
  Status lastError;
};

namespace {

// Finds the file of each table the images name and reads its structure. Names that
// reach the same file ("SrchHits.DB" and "SRCHHITS.DB") share one input.
bool collectInputs(const qbe::QbeQuery& query, QList<int>* imageInputs, QList<qbe::QbeInput>* inputs,
                   QList<qbe::AttachedInput>* attached, Status* error) {
  QMap<QString, int> inputOfPath;
  for (const qbe::QbeTableImage& image : query.images) {
    bool exists = false;
    // A table that stands for a deferred copy is read as its source (deferredcopies.h).
    const QString path = DeferredCopies::instance().readPath(Session::current().resolveTable(image.tableName, &exists));
    if (!exists) {
      *error = {StatusCode::NotFound,
                QStringLiteral("Line %1: table %2 does not exist").arg(image.line).arg(image.tableName)};
      return false;
    }
    if (!inputOfPath.contains(path)) {
      Database db;
      TableStructure structure;
      if (!db.open(path, Database::Mode::ReadOnly, error) || !TableFile::readStructure(db, &structure, error)) {
        return false;
      }
      // Grouped posts to the input that could not be committed are missing from it.
      if (ScratchWrites::instance().takeFailure(path, error)) return false;
      const QString schema = QStringLiteral("input%1").arg(inputs->size());
      inputOfPath.insert(path, static_cast<int>(inputs->size()));
      inputs->append({schema, structure});
      attached->append({schema, path});
    }
    imageInputs->append(inputOfPath.value(path));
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
  QList<int> imageInputs;
  QList<qbe::QbeInput> inputs;
  QList<qbe::AttachedInput> attached;
  if (!collectInputs(data_->query, &imageInputs, &inputs, &attached, &error)) return false;
  qbe::QbeStatement statement;
  if (!qbe::translateQuery(data_->query, imageInputs, inputs, &statement, &error)) return false;
  const QString target = Session::current().resolveTable(answerTable);
  const bool scratch = answerTable.trimmed().startsWith(QLatin1String(":PRIV:"), Qt::CaseInsensitive);
  return qbe::writeAnswer(attached, statement, target, scratch, &error);
}

Status Query::lastError() const { return data_->lastError; }

}  // namespace host
