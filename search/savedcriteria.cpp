#include "search/savedcriteria.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "host/forms/formhost.h"
#include "host/searches/criteriatext.h"
#include "host/searches/searchrunner.h"
#include "search/finder.h"

namespace search {

namespace {

const QString kFinderForm = QStringLiteral("Finder.FDL");
const QString kRecordForm = QStringLiteral("XavDesk.FDL");

host::Form* openForm(const QString& fileName) {
  for (host::Form* form : host::openForms())
    if (form->fileName().compare(fileName, Qt::CaseInsensitive) == 0) return form;
  return nullptr;
}

bool pushButton(host::Form& form, const QString& name) {
  auto* button = form.page() ? form.page()->findChild<QAbstractButton*>(name) : nullptr;
  if (!button) return false;
  button->click();
  return true;
}

// Sets the criteria on the open FINDER and presses Run Search.
bool fillAndRun(host::Form& finder, const host::CriteriaPairs& criteria, QString* failure) {
  // Reset first: every criterion not saved is blank, as on a FINDER just opened.
  if (!pushButton(finder, QStringLiteral("ResetSearchButton"))) {
    *failure = QStringLiteral("FINDER has no Reset button");
    return false;
  }
  for (const auto& [field, text] : criteria) {
    if (!finder.setValue(field, text)) {
      *failure = QStringLiteral("FINDER does not take \"%1\" in %2").arg(text, field);
      return false;
    }
  }
  if (pushButton(finder, QStringLiteral("RunSearchButton"))) return true;
  *failure = QStringLiteral("FINDER has no Run Search button");
  return false;
}

}  // namespace

bool runSavedCriteria(const QString& text, QString* failure) {
  host::CriteriaPairs criteria;
  QString error;
  if (!host::readCriteriaText(text, &criteria, &error)) {
    *failure = QStringLiteral("The saved criteria cannot be read: %1").arg(error);
    return false;
  }
  for (const auto& pair : criteria) {
    if (!criteriaFieldNames().contains(pair.first)) {
      *failure = QStringLiteral("FINDER has no criteria field %1").arg(pair.first);
      return false;
    }
  }
  if (host::Form* finder = openForm(kFinderForm)) return fillAndRun(*finder, criteria, failure);
  host::Form* desk = openForm(kRecordForm);
  if (desk && desk->page() && desk->page()->findChild<QAbstractButton*>(QStringLiteral("FindButton"))) {
    // Find waits for FINDER to close: FINDER is filled and run once it is up, from
    // within that wait.
    QTimer::singleShot(0, [criteria] {
      QString ignored;
      if (host::Form* finder = openForm(kFinderForm)) fillAndRun(*finder, criteria, &ignored);
    });
    pushButton(*desk, QStringLiteral("FindButton"));
    return true;
  }
  host::FormHandle handle;
  if (!handle.open(kFinderForm) || !handle.form()) {
    *failure = QStringLiteral("Could Not Open Form: Finder.FDL");
    return false;
  }
  return fillAndRun(*handle.form(), criteria, failure);
}

void registerCriteriaRunner() { host::SearchRunner::setCriteriaRunner(runSavedCriteria); }

}  // namespace search
