#include "search/detailpass.h"

#include "host/tables/table.h"
#include "host/tables/tcursor.h"
#include "host/values/values.h"
#include "search/criteriaquery.h"
#include "search/stepfailure.h"

namespace search {

namespace {

constexpr int kSlots = 5;
constexpr int kIdField = 1;  // a detail table's first field is the document's ID

// The value is searched for as it stands: a "." or ".." in a name ("DR.", "A..B") is
// part of it, not pattern syntax.
bool entryMatches(const DetailPass& pass, const QString& entry, const QString& value) {
  return pass.match == DetailPass::Match::Equal ? host::sameText(entry, value) : host::containsText(entry, value);
}

// Adds to the pass table one record per entry of a hit that matches value and counts
// them in *posted. False with the failure when a table cannot be read or written.
bool collectMatches(const DetailPass& pass, const QString& value, host::tCursor& hits, host::tCursor& detail,
                    int detailField, host::tCursor& passed, qint64* posted, StepFailure* failure) {
  // A locate that finds no entry is the common case; one that cannot read fails.
  const auto located = [&](bool found) {
    if (!found && detail.lastError().code() != host::StatusCode::NotFound)
      failure->set(TableUse::Read, pass.detailTable, detail.errorText());
    return found;
  };
  const bool read = hits.scan([&] {
    const QVariant id = hits.fieldValue(QStringLiteral("ID"));
    if (id.isNull() || !located(detail.locate(kIdField, id))) return !failure->failed();
    do {
      if (!entryMatches(pass, detail.fieldValue(detailField).toString(), value)) continue;
      if (passed.insertRecord() && passed.setFieldValue(QStringLiteral("ID"), id) && passed.updateRecord()) {
        ++*posted;
        continue;
      }
      // A record the pass table refuses (a second equal ID under a key) is left out.
      const host::Status refusal = passed.lastError();
      passed.cancelRecord();
      if (!leavesRecordOut(refusal)) return failure->set(TableUse::Write, kPassTable, refusal.message());
    } while (located(detail.locateNext(kIdField, id)));
    return !failure->failed();
  });
  if (!read) failure->set(TableUse::Read, kHitTable, hits.errorText());
  return !failure->failed();
}

}  // namespace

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
  host::tCursor passed;
  if (!passed.open(kPassTable)) return failStep(vars, TableUse::Read, kPassTable, passed.errorText());
  if (!passed.edit() || !passed.empty()) return failStep(vars, TableUse::Write, kPassTable, passed.errorText());
  host::tCursor hits;
  if (!hits.open(kHitTable)) return failStep(vars, TableUse::Read, kHitTable, hits.errorText());
  // The detail table is needed only when a value was entered for this pass.
  host::tCursor detail;
  const bool detailOpen = detail.open(pass.detailTable);
  const int detailField = detail.structure().fieldIndex(pass.detailField) + 1;

  bool valueEntered = false;
  qint64 posted = 0;
  StepFailure failure;
  for (int slot = 1; slot <= kSlots; ++slot) {
    const QVariant value = context.criterionValue(pass.fieldPrefix + host::numberText(slot));
    if (isBlank(value)) continue;  // the slots need not be filled from 1 upwards
    valueEntered = true;
    if (!detailOpen) return failStep(vars, TableUse::Read, pass.detailTable, detail.errorText());
    if (!collectMatches(pass, value.toString(), hits, detail, detailField, passed, &posted, &failure))
      return failStep(vars, failure);
  }
  if (!passed.close()) return failStep(vars, TableUse::Write, kPassTable, passed.errorText());
  detail.close();
  hits.close();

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
