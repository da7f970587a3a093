// The three lookup-list editors' tables, columns and positions (inches from the top
// left corner of the page).

#include "editors/listeditorform.h"
#include "editors/listusage.h"

namespace editors {

namespace {

// Takes its sizes in inches and converts them here, so a caller must not convert them first. Row
// height and font are fixed here and a change reaches all three editors.
host::TableFrameSpec frame(const QString& name, const QString& table, QRectF place, double headerHeight) {
  host::TableFrameSpec design;
  design.name = name;
  design.table = table;
  design.rect = host::inches(place.x(), place.y(), place.width(), place.height());
  design.headerHeight = host::inchesToPixels(headerHeight);
  design.rowHeight = host::inchesToPixels(0.21);
  design.font = host::FontSpec{QStringLiteral("Arial"), 10, false};
  return design;
}

// Deleting an entry that documents still use asks first.
void askBeforeDeleting(host::TableFrameSpec* frame, const ListUsage& usage) {
  // The usage is captured by value: callers pass a temporary that is gone by the time a row is
  // deleted, so a reference would dangle.
  frame->beforeDelete = [usage](const QVariantMap& row) { return confirmListDelete(usage, row); };
}

host::ColumnSpec column(const QString& field, const QString& header, double width) {
  return host::ColumnSpec{field, header, host::inchesToPixels(width), QStringLiteral("*!")};
}

}  // namespace

ListEditorLayout kindListLayout() {
  ListEditorLayout layout;
  layout.fileName = QStringLiteral("KindList.FDL");
  layout.title = QStringLiteral("Item Types");
  layout.frame = frame(QStringLiteral("ITEMTYPE"), QStringLiteral("ITEMTYPE.DB"), QRectF(0.01, 0.56, 3.44, 2.34), 0.27);
  layout.frame.columns = {column(QStringLiteral("ItemType"), QStringLiteral("ItemType"), 3.31)};
  askBeforeDeleting(&layout.frame,
                    {QStringLiteral("ItemType"), QStringLiteral("TAVOMAIN.DB"), QStringLiteral("ItemType")});
  layout.doneButton = host::inches(3.74, 2.04, 0.80, 0.30);
  return layout;
}

ListEditorLayout makersLayout() {
  ListEditorLayout layout;
  layout.fileName = QStringLiteral("Makers.FDL");
  layout.title = QStringLiteral("Manufacturers");
  // The header is 0.44 inches high, against 0.27 for the item types, because both column headers
  // break into two lines.
  layout.frame = frame(QStringLiteral("MANULIST"), QStringLiteral("MANULIST.DB"), QRectF(0.02, 0.56, 4.10, 2.34), 0.44);
  layout.frame.columns = {
      column(QStringLiteral("ManuAbbrev"), QStringLiteral("Manuf.\nAbbrev."), 0.89),
      column(QStringLiteral("ManuName"), QStringLiteral("Manufacturer\nName"), 3.03),
  };
  // The two field names differ here: the list calls it ManuAbbrev, the documents' table MfgAbbrev.
  askBeforeDeleting(&layout.frame,
                    {QStringLiteral("ManuAbbrev"), QStringLiteral("TAVOMANU.DB"), QStringLiteral("MfgAbbrev")});
  layout.doneButton = host::inches(4.79, 1.93, 0.71, 0.31);
  return layout;
}

// The keyword editor is built the way the item-type editor is.
ListEditorLayout keywEditLayout() {
  // Place, header height, row height, font and Done button come from the item types, so moving
  // them there moves them here too. Whatever names a table or field must be set again below.
  ListEditorLayout layout = kindListLayout();
  layout.fileName = QStringLiteral("KeywEdit.FDL");
  layout.title = QStringLiteral("Keywords");
  layout.frame.name = QStringLiteral("KEYWORDS");
  layout.frame.table = QStringLiteral("KEYWORDS.DB");
  layout.frame.columns = {column(QStringLiteral("KeyWord"), QStringLiteral("KeyWord"), 3.31)};
  // Replaces the check copied from kindListLayout. With that one left in place, a keyword row
  // would have no ItemType field, its value would come out empty, and confirmListDelete would let
  // the row go without a question.
  askBeforeDeleting(&layout.frame,
                    {QStringLiteral("KeyWord"), QStringLiteral("TAVOKEYS.DB"), QStringLiteral("KeyWord")});
  return layout;
}

}  // namespace editors
