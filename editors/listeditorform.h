#pragma once
// ListEditorForm: the shape shared by the lookup-list editors: a light-grey page with
// one table frame over a whole lookup table, in edit mode from the moment the page
// is arrived on, and an unnamed Done button that closes the form (which posts the
// row being typed). Each editor gives its table, columns and positions.

#include "host/forms/form.h"

namespace editors {

struct ListEditorLayout {
  QString fileName;  // "KindList.FDL"
  QString title;     // the window's title, "Item Types"
  host::TableFrameSpec frame;
  QRect doneButton;
};

class ListEditorForm : public host::Form {
  Q_OBJECT
 public:
  explicit ListEditorForm(const ListEditorLayout& layout);
  void arrive(const host::Event& event) override;

 private:
  void doneButton();
};

// KINDLIST: "ITEMTYPE.DB", field ItemType. MAKERS: "MANULIST.DB", ManuAbbrev and
// ManuName. KeywEdit: "KEYWORDS.DB", KeyWord. Every column has the picture "*!".
ListEditorLayout kindListLayout();
ListEditorLayout makersLayout();
ListEditorLayout keywEditLayout();

}  // namespace editors
