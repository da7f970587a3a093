#pragma once
// XAV ("XAV.FDL"): the main menu. A column of five buttons in a grey box on a white
// page: four open a form by file name into a handle of their own, without waiting
// and without testing the result; Done closes the menu and then ends the
// application (host::exitApplication, which closes the open forms first so that
// each posts its changes).

#include "host/forms/form.h"
#include "host/forms/formhandle.h"

namespace menu {

class XavForm : public host::Form {
  Q_OBJECT
 public:
  XavForm();

 private:
  void editKeywordsButton();
  void editTypesButton();
  void editManufButton();
  void editItemButton();
  void doneButton();

  host::FormHandle keywordsForm_;
  host::FormHandle typesForm_;
  host::FormHandle makersForm_;
  host::FormHandle itemForm_;
};

}  // namespace menu
