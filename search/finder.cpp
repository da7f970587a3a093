/*
 * Connects the criteria form's events and buttons to the search run. Run Search opens the title
 * and wait forms, passes the form's variables and the form itself, as SearchContext, to runSearch
 * and then to recordTypedCriteria, and closes both forms again. In between, the run calls back
 * into the form for criteria values and wait texts. One list of field names drives the blanking,
 * both when the form opens and on Reset Search.
 */
#include "search/finder.h"

#include "search/procwait.h"
#include "search/searchrun.h"
#include "search/typedcriteria.h"

namespace search {

// Built on the first call and shared from then on. The names must match those buildLayout gives
// its fields, since ResetSearchVars sets values by name: a criterion missing here would keep its
// old text through a reset.
const QStringList& criteriaFieldNames() {
  static const QStringList names = {
      QStringLiteral("Manuf1"),          QStringLiteral("Manuf2"),        QStringLiteral("Manuf3"),
      QStringLiteral("Manuf4"),          QStringLiteral("Manuf5"),        QStringLiteral("KeyWord1"),
      QStringLiteral("KeyWord2"),        QStringLiteral("KeyWord3"),      QStringLiteral("KeyWord4"),
      QStringLiteral("KeyWord5"),        QStringLiteral("DocName1"),      QStringLiteral("DocName2"),
      QStringLiteral("DocName3"),        QStringLiteral("DocName4"),      QStringLiteral("DocName5"),
      QStringLiteral("CaseNumber"),      QStringLiteral("CourtCaseName"), QStringLiteral("CourtName"),
      QStringLiteral("CrossReferences"), QStringLiteral("DocumentTitle"), QStringLiteral("DocumentSource"),
      QStringLiteral("DocumentType"),    QStringLiteral("IssueNumber"),   QStringLiteral("PublicationName"),
      QStringLiteral("SeeAlso"),         QStringLiteral("Summary"),       QStringLiteral("VolumeNumber"),
      QStringLiteral("StartDay"),        QStringLiteral("StartMonth"),    QStringLiteral("StartYear"),
      QStringLiteral("EndDay"),          QStringLiteral("EndMonth"),      QStringLiteral("EndYear"),
  };
  return names;
}

FinderForm::FinderForm() : host::Form(QStringLiteral("Finder.FDL")) { buildLayout(); }

void FinderForm::open(const host::Event& event) {
  if (event.isOwn()) ResetSearchVars();
}

void FinderForm::arrive(const host::Event&) {
  host::hideToolBar();
  maximize();
}

void FinderForm::ResetSearchVars() {
  for (const QString& name : criteriaFieldNames()) setValue(name, QString());
}

void FinderForm::runSearchButtonPushButton() {
  titleForm.open(QStringLiteral("Blank.FDL"));
  // Must be open before the run starts, because showWaitText returns without showing anything
  // while this handle is closed.
  waitForm.open(QStringLiteral("ProcWait.FDL"));
  runSearch(vars, *this);
  recordTypedCriteria(vars, *this);
  titleForm.close();
  waitForm.close();
}

void FinderForm::resetSearchButtonPushButton() { ResetSearchVars(); }

void FinderForm::doneButtonPushButton() { close(); }

QVariant FinderForm::criterionValue(const QString& objectName) { return value(objectName); }

void FinderForm::showWaitMessage(const QString& text) { showWaitText(waitForm, text); }

}  // namespace search
