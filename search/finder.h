#pragma once
// FINDER ("Finder.FDL"): the form on which the user states what documents to look
// for and runs the search. It has no data model: its 33 criteria fields are unbound
// and live as long as the form. Run Search may be pressed any number of times; each
// run leaves the IDs found in ":PRIV:SrchHits.DB", which the record form reads once
// FINDER has closed. The form never closes itself after a run: Done closes it.
//
// The form variables of the search (searchstate.h) live here, so a run starts with
// what the one before left; titleForm and waitForm hold the title form "Blank.FDL"
// and the wait form "ProcWait.FDL" while a run is under way.

#include "host/forms/form.h"
#include "host/forms/formhandle.h"
#include "search/searchstate.h"

namespace search {

class FinderForm : public host::Form, private SearchContext {
  Q_OBJECT
 public:
  FinderForm();

  // The form's own open blanks the criteria; an open passed on for one of its
  // objects (a pick list) does nothing here.
  void open(const host::Event& event) override;
  // Hides the host's tool bar and maximises the form's window.
  void arrive(const host::Event& event) override;

  // Sets the 33 criteria fields to blank; touches no table and no pick list.
  void ResetSearchVars();

  // The buttons' pushButton handlers.
  void runSearchButtonPushButton();    // RunSearchButton: runs the search
  void resetSearchButtonPushButton();  // ResetSearchButton: ResetSearchVars
  void doneButtonPushButton();         // DoneButton: closes the form

  const SearchVars& searchVars() const { return vars; }

 private:
  void buildLayout();  // finderlayout.cpp

  QVariant criterionValue(const QString& objectName) override;
  void showWaitMessage(const QString& text) override;

  SearchVars vars;
  host::FormHandle titleForm;
  host::FormHandle waitForm;
};

// The criteria fields in the order ResetSearchVars blanks them.
const QStringList& criteriaFieldNames();

}  // namespace search
