/*
 * Lays out the menu in the constructor, where each button gets a lambda that calls one private
 * handler, so a click runs through the host's button to the method that opens a form or ends the
 * program.
 */
#include "menu/xavform.h"

namespace menu {

XavForm::XavForm() : host::Form(QStringLiteral("XAV.FDL")) {
  using host::inches;
  setPage(host::inchesSize(8.00, 5.93), QColor(255, 255, 255));
  setTitle(QStringLiteral("Main Menu"));
  addBox(QStringLiteral("ezTempBox"), inches(0.25, 1.06, 6.68, 4.81), QColor(192, 192, 192));
  const host::FontSpec arial{QStringLiteral("Arial"), 10, false};
  addButton(
      QString(), QStringLiteral("Edit Keywords"), inches(3.08, 1.66, 1.08, 0.33), [this] { editKeywordsButton(); },
      arial);
  addButton(
      QString(), QStringLiteral("Edit Types"), inches(3.08, 2.05, 1.08, 0.33), [this] { editTypesButton(); }, arial);
  addButton(
      QString(), QStringLiteral("Edit Manuf."), inches(3.08, 2.45, 1.09, 0.33), [this] { editManufButton(); }, arial);
  addButton(
      QString(), QStringLiteral("Edit Item"), inches(3.09, 2.99, 1.08, 0.33), [this] { editItemButton(); }, arial);
  addButton(
      QString(), QStringLiteral("Done"), inches(3.09, 3.51, 1.08, 0.33), [this] { doneButton(); }, arial);
}

// The handle is a member, so it outlives the click that opened its form.
void XavForm::editKeywordsButton() { keywordsForm_.open(QStringLiteral("KeywEdit.FDL")); }
void XavForm::editTypesButton() { typesForm_.open(QStringLiteral("KindList.FDL")); }
void XavForm::editManufButton() { makersForm_.open(QStringLiteral("Makers.FDL")); }
void XavForm::editItemButton() { itemForm_.open(QStringLiteral("XavDesk.FDL")); }

// Nothing after close() touches a member of the form, since the exit call is a free function.
void XavForm::doneButton() {
  close();
  host::exitApplication();
}

}  // namespace menu
