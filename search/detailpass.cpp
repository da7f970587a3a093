#include "search/detailpass.h"

#include "host/values/values.h"
#include "search/criteriaquery.h"
#include "search/stepfailure.h"
#include "search/tablework.h"

namespace search {

namespace {
constexpr int kSlots = 5;
}  // namespace

// The nextStep values chain the passes, so a new pass must also be linked in here; Name ends the
// run.
const QList<DetailPass>& detailPasses() {
  static const QList<DetailPass> passes = {
      {step::Manufacturer, QStringLiteral("Checking Manufacturers"), QStringLiteral("TavoManu.DB"),
       QStringLiteral("MFGABBREV"), QStringLiteral("Manuf"), DetailPass::Match::Equal,
       QStringLiteral("Running Manufacturer Query"), step::KeyWord},
      {step::KeyWord, QStringLiteral("Checking Key Words"), QStringLiteral("TavoKeys.DB"), QStringLiteral("KEYWORD"),
       QStringLiteral("KeyWord"), DetailPass::Match::Equal, QStringLiteral("Running KeyWord Query"), step::Name},
      {step::Name, QStringLiteral("Checking Names"), QStringLiteral("TavoName.DB"), QStringLiteral("NAME"),
       QStringLiteral("DocName"), DetailPass::Match::Contains, QStringLiteral("Running Name Query"), step::Done},
  };
  return passes;
}

// The shared example element _join1 matches the IDs, and Check returns each one once: pass rows 7,
// 7, 9 give 7 and 9.
QString joinQueryText() {
  return QStringLiteral(
      "Query\n\n"
      ":PRIV:SRCHHIT2.DB | ID           |\n"
      "                  | Check _join1 |\n\n"
      ":PRIV:SRCHHITS.DB | ID     |\n"
      "                  | _join1 |\n\n"
      "EndQuery");
}

void runDetailPass(const DetailPass& pass, SearchVars& vars, SearchContext& context) {
  context.showWaitMessage(pass.checkingText);
  StepFailure failure;
  if (!tableWork().empty(kPassTable, &failure)) return failStep(vars, failure);
  // The slots need not be filled from 1 upwards. The detail table is needed only
  // when a value was entered for this pass.
  QStringList values;
  for (int slot = 1; slot <= kSlots; ++slot) {
    const QString value = typedValue(context.criterionValue(pass.fieldPrefix + host::numberText(slot)));
    if (!value.isEmpty()) values.append(value);
  }
  const bool valueEntered = !values.isEmpty();
  qint64 posted = 0;
  if (valueEntered && !tableWork().collectMatches(pass, values, &posted, &failure)) return failStep(vars, failure);

  if (posted > 0) {
    context.showWaitMessage(pass.joiningText);
    vars.queryText = joinQueryText();
    if (!vars.searchQuery.readFromString(vars.queryText) || !vars.searchQuery.executeQBE(kHitTable))
      return failQuery(vars);
  } else if (valueEntered) {
    // Values that no document of the hit table carries: no document passes.
    QString why;
    if (!emptyTable(kHitTable, &why)) return failStep(vars, TableUse::Write, kHitTable, why);
    vars.searchStep = step::Done;
    return;
  }
  vars.searchStep = pass.nextStep;
}

}  // namespace search
