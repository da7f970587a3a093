#pragma once
// The "DocumentType", "Criteria" and "RunQuery" steps of the search run: the item
// type and the eleven text fields of the criteria form become one QBE query over the
// candidate table, whose answer fills the hit table.
//
// Criterion texts. A text field's value gives ".." + value + "..": the column must
// contain the value. The item type gives the value itself (the type must equal it),
// or, when it holds a comma, two patterns joined by ", " that must both hold: what
// stood before the first comma and (at most 50 characters of) what followed it.
// Whatever the query language would read in a value or piece (", ", " OR ", "..",
// "|", a double quote, a leading "Check" or "_x", the word blank) is searched for as
// itself: such a value is quoted (host::qbe::quoteLiteral); a plain value goes into
// the criterion exactly as entered.
//
// RunQuery: with criteria, the query runs into ":PRIV:SrchTmp2.DB" and that answer
// becomes the hit table; without, the hit table receives every document of the
// candidate table. A query that fails is reported ("Query Failed!") and ends the run
// with no document found; so does a query that finds nothing. A work table that
// cannot be used ends the run as stepfailure.h says.

#include <QList>
#include <QMap>
#include <QString>

#include "search/searchstate.h"
#include "search/stepfailure.h"

namespace search {

// A text criteria field of the form and the main-table column it constrains, in the
// order the "Criteria" step handles them.
struct TextCriterionField {
  QString objectName;  // "DocumentTitle"
  QString column;      // "Title"
};
const QList<TextCriterionField>& textCriterionFields();

QString itemTypeCriterion(const QString& value);  // "" for blank
QString textCriterion(const QString& value);      // "" for blank

// The main query over the candidate table; criteria by column name, absent = "".
QString mainQueryText(const QMap<QString, QString>& criteria);

void runDocumentTypeStep(SearchVars& vars, SearchContext& context);
void runCriteriaStep(SearchVars& vars, SearchContext& context);
void runRunQueryStep(SearchVars& vars, SearchContext& context);

// Shows the box of a failed query and ends the run with an empty hit table. Shared
// with the detail passes.
void failQuery(SearchVars& vars);
// Deletes every record of a table; false with the reason when it cannot.
bool emptyTable(const QString& tableName, QString* failure = nullptr);

}  // namespace search
