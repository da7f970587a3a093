/*
 * Builds a list editor's page from its layout: one table frame and one button. Arriving starts
 * edit mode, and the button closes the form.
 */
#include "editors/listeditorform.h"

namespace editors {

ListEditorForm::ListEditorForm(const ListEditorLayout& layout) : host::Form(layout.fileName) {
  setPage(host::inchesSize(6.67, 4.11), QColor(192, 192, 192));
  setTitle(layout.title);
  addTableFrame(layout.frame);
  addButton(QString(), QStringLiteral("Done"), layout.doneButton, [this] { doneButton(); });
}

void ListEditorForm::arrive(const host::Event&) { edit(); }

void ListEditorForm::doneButton() { close(); }

}  // namespace editors
