#include "search/criteriaquery.h"

#include "host/criteria/criterion.h"
#include "host/messages/messages.h"
#include "host/tables/table.h"
#include "host/values/values.h"
#include "search/stepfailure.h"
#include "search/tablework.h"

namespace search {

namespace {

QString fieldText(SearchContext& context, const QString& objectName) {
  return typedValue(context.criterionValue(objectName));
}

// One table image block of the main query: header, criteria line, blank line.
QString block(const QString& header, const QString& criteriaLine) {
  return header + QLatin1Char('\n') + criteriaLine + QStringLiteral("\n\n");
}

}  // namespace

const QList<TextCriterionField>& textCriterionFields() {
  static const QList<TextCriterionField> fields = {
      {QStringLiteral("DocumentTitle"), QStringLiteral("Title")},
      {QStringLiteral("DocumentSource"), QStringLiteral("Source")},
      {QStringLiteral("PublicationName"), QStringLiteral("PubName")},
      {QStringLiteral("VolumeNumber"), QStringLiteral("VolumeNum")},
      {QStringLiteral("IssueNumber"), QStringLiteral("IssueNum")},
      {QStringLiteral("CourtName"), QStringLiteral("Court")},
      {QStringLiteral("CaseNumber"), QStringLiteral("CaseNum")},
      {QStringLiteral("CourtCaseName"), QStringLiteral("CaseName")},
      {QStringLiteral("SeeAlso"), QStringLiteral("SeeAlso")},
      {QStringLiteral("CrossReferences"), QStringLiteral("Xrefs")},
      {QStringLiteral("Summary"), QStringLiteral("Summary")},
  };
  return fields;
}

QString itemTypeCriterion(const QString& value) {
  if (value.isEmpty()) return {};
  const int comma = host::textPosition(value, QStringLiteral(","));
  if (comma == 0) return host::qbe::quoteLiteral(value);
  // The blank after the comma stays in the second pattern.
  return host::qbe::containsLiteral(host::subText(value, 1, comma - 1)) + QStringLiteral(", ") +
         host::qbe::containsLiteral(host::subText(value, comma + 1, 50));
}

QString textCriterion(const QString& value) { return value.isEmpty() ? QString() : host::qbe::containsLiteral(value); }

QString mainQueryText(const QMap<QString, QString>& criteria) {
  const auto c = [&](const char* column) { return criteria.value(QLatin1String(column)); };
  const QString indent = QStringLiteral("                  | ");
  QString text = QStringLiteral("Query\n\n");
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | ID     | ItemType     | DateMon |"),
                QStringLiteral("                  | Check  | ") + c("ItemType") + QStringLiteral(" |         |"));
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | DateDay | DateYear | Title        |"),
                QStringLiteral("                  |         |          | ") + c("Title") + QStringLiteral(" |"));
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | Source        | Court        |"),
                indent + c("Source") + QStringLiteral(" | ") + c("Court") + QStringLiteral(" |"));
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | CaseNum     | CaseName    |"),
                indent + c("CaseNum") + QStringLiteral(" | ") + c("CaseName") + QStringLiteral(" |"));
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | PubName    | VolumeNum  |"),
                indent + c("PubName") + QStringLiteral(" | ") + c("VolumeNum") + QStringLiteral(" |"));
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | IssueNum     | SeeAlso    |"),
                indent + c("IssueNum") + QStringLiteral(" | ") + c("SeeAlso") + QStringLiteral(" |"));
  text += block(QStringLiteral(":PRIV:SRCHTEMP.DB | Summary    | Xrefs       |"),
                indent + c("Summary") + QStringLiteral(" | ") + c("Xrefs") + QStringLiteral(" |"));
  text += QStringLiteral("EndQuery");
  return text;
}

void runDocumentTypeStep(SearchVars& vars, SearchContext& context) {
  vars.haveCriteria = false;
  const QString itemType = fieldText(context, QStringLiteral("DocumentType"));
  if (!itemType.isEmpty()) vars.haveCriteria = true;
  vars.criterionTexts.insert(QStringLiteral("ItemType"), itemTypeCriterion(itemType));
  vars.searchStep = step::Criteria;
}

void runCriteriaStep(SearchVars& vars, SearchContext& context) {
  for (const TextCriterionField& field : textCriterionFields()) {
    const QString value = fieldText(context, field.objectName);
    if (!value.isEmpty()) vars.haveCriteria = true;
    vars.criterionTexts.insert(field.column, textCriterion(value));
  }
  vars.searchStep = step::RunQuery;
}

namespace {

enum class Outcome { Failed, NoAnswer, Filled };

// Runs the main query over the candidate table (with criteria) and fills the hit
// table from its answer, or from the candidate table itself (without).
Outcome readCandidates(SearchVars& vars, bool queryRead) {
  if (vars.haveCriteria) {
    if (!queryRead || !vars.searchQuery.executeQBE(kAnswerTable)) {
      failQuery(vars);
      return Outcome::Failed;
    }
    host::Table answer(kAnswerTable);
    const bool noAnswer = answer.isEmpty();
    if (!answer.lastError().isOk()) {
      failStep(vars, TableUse::Read, kAnswerTable, answer.lastError().message());
      return Outcome::Failed;
    }
    if (noAnswer) {
      vars.searchStep = step::Done;  // the field criteria match no document
      return Outcome::NoAnswer;
    }
  }
  // Without criteria the source is the candidate table, so a date range alone
  // narrows the result; with criteria it is the query's answer.
  StepFailure failure;
  if (!tableWork().fillHitTable(vars.haveCriteria ? kAnswerTable : kCandidateTable, &failure)) {
    failStep(vars, failure);
    return Outcome::Failed;
  }
  vars.searchStep = step::Manufacturer;
  return Outcome::Filled;
}

}  // namespace

void runRunQueryStep(SearchVars& vars, SearchContext& context) {
  host::Table candidates(kCandidateTable);
  const bool noCandidates = candidates.isEmpty();
  if (!candidates.lastError().isOk())
    return failStep(vars, TableUse::Read, kCandidateTable, candidates.lastError().message());
  bool deferred = false;  // the query reads the main table in the candidate table's place
  if (noCandidates) {
    // No date range: every document of the catalogue is a candidate. The copy is
    // made only when something opens the candidate table; until then the query and
    // the fill read the main table in its place.
    context.showWaitMessage(QStringLiteral("Creating Work File - Please Wait!"));
    host::Table main(kMainTable);
    if (!main.copyDeferred(kCandidateTable))
      return failStep(vars, TableUse::Copy, kMainTable, main.lastError().message());
    // A catalogue that cannot defer (read-only, or a store that copies at once) has
    // made the copy already: nothing can come between it and the query.
    deferred = candidates.deferredSourceUnchanged();
  }
  context.showWaitMessage(QStringLiteral("Running Query 1"));
  vars.queryText = QString();
  vars.queryText = mainQueryText(vars.criterionTexts);
  // A text that does not read must not leave an earlier text in the query to run.
  const bool read = vars.searchQuery.readFromString(vars.queryText);
  const Outcome outcome = readCandidates(vars, read);
  if (!deferred || candidates.deferredSourceUnchanged()) return;
  // Another connection wrote the main table while the step read it in place of the
  // candidate table: the copy is made now, and the step reads it again, so that what
  // it found and the candidate table are of one state of the catalogue.
  if (!candidates.makeDeferredCopy()) {
    if (outcome == Outcome::Failed) return;  // the run has failed and said so
    return failStep(vars, TableUse::Copy, kMainTable, candidates.lastError().message());
  }
  if (outcome == Outcome::Failed) return;
  QString why;
  if (!emptyTable(kHitTable, &why)) return failStep(vars, TableUse::Write, kHitTable, why);
  readCandidates(vars, read);
}

void failQuery(SearchVars& vars) {
  host::msgInfo(QStringLiteral("ERROR"), QStringLiteral("Query Failed!"));
  emptyTable(kHitTable);
  vars.searchStep = step::Done;
}

bool emptyTable(const QString& tableName, QString* failure) {
  StepFailure why;
  if (tableWork().empty(tableName, &why)) return true;
  if (failure) *failure = why.reason;
  return false;
}

}  // namespace search
