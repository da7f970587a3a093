// The page of the document record form: every object at its place and size in
// twips, with its fonts, pictures and display formats, and the data model behind it.

#include "host/forms/geometry.h"
#include "records/catalogue.h"
#include "records/xavdesk.h"

namespace records {

namespace {

using host::FieldSpec;
using host::FontSpec;
using host::twips;

const FontSpec kText{QStringLiteral("Arial"), 10, false};
const FontSpec kBold{QStringLiteral("Arial"), 10, true};
const FontSpec kSmallBold{QStringLiteral("Arial"), 8, true};

// Positions and sizes are in twips. The name serves both as the object's name and as the table
// column it is bound to, so renaming one renames the other.
struct FieldLayout {
  const char* name;
  const char* label;
  int x, y, width, height;
  enum Kind { OneLine, Lines, LinesLabelAbove } kind;
};

// The bound text fields, top to bottom; all editable, labels in Arial 9.
const FieldLayout kTextFields[] = {
    {"ItemType", "Item Type : ", 15, 330, 5430, 340, FieldLayout::OneLine},
    {"Title", "Title : ", 60, 648, 5964, 814, FieldLayout::Lines},
    {"Source", "Source : ", 83, 1442, 4434, 814, FieldLayout::Lines},
    {"Court", "Court : ", 4297, 1818, 5288, 550, FieldLayout::Lines},
    {"PubName", "Pub Name : ", 30, 2224, 4358, 820, FieldLayout::Lines},
    {"CaseNum", "Case Num : ", 4296, 2331, 5139, 334, FieldLayout::OneLine},
    {"CaseName", "CaseName : ", 4380, 2655, 5085, 540, FieldLayout::Lines},
    {"VolumeNum", "Volume : ", 15, 3174, 3752, 334, FieldLayout::OneLine},
    {"IssueNum", "Issue : ", 3686, 3198, 2485, 330, FieldLayout::OneLine},
    {"SeeAlso", "See Also : ", 15, 3516, 4869, 1022, FieldLayout::LinesLabelAbove},
    {"Summary", "Summary : ", 4882, 3510, 4512, 1030, FieldLayout::LinesLabelAbove},
    {"Xrefs", "Xrefs : ", 30, 4568, 1222, 1660, FieldLayout::LinesLabelAbove},
};

// Only x, width and picture vary from part to part; the row's top (332) and height (300) are fixed
// in the loop that reads this table.
struct DateLayout {
  const char* name;
  int x, width;
  const char* picture;
};

// The three date parts share one row and carry no label of their own.
const DateLayout kDateFields[] = {
    {"DateMon", 5864, 285, "{##}"},
    {"DateDay", 6336, 300, "{##}"},
    {"DateYear", 6831, 585, "{####}"},
};

// All six measures are in twips. The header and row heights are not part of the rectangle, so
// buildPage converts them on their own.
struct FrameLayout {
  const char* name;
  const char* table;
  const char* field;
  const char* header;
  const char* entryName;  // what a row is called when the user is asked about them
  int x, y, width, height, headerHeight, rowHeight;
};

const FrameLayout kDetailFrames[] = {
    {"TAVOMANU", "TAVOMANU.DB", "MfgAbbrev", "MfgAbbrev", "manufacturer", 1200, 4496, 1291, 1636, 391, 300},
    {"TAVOKEYS", "TAVOKEYS.DB", "KeyWord", "KeyWords", "keyword", 2496, 4494, 3180, 1622, 390, 300},
    {"TAVONAME", "TAVONAME.DB", "Name", "Name", "name", 5640, 4500, 3705, 1635, 390, 450},
};

}  // namespace

QStringList oneLineMainFields() {
  QStringList names;
  for (const FieldLayout& layout : kTextFields)
    if (layout.kind == FieldLayout::OneLine) names << QString::fromLatin1(layout.name);
  return names;
}

void XavDeskForm::buildPage() {
  setPage(QSize(host::twipsToPixels(9600), host::twipsToPixels(6915)), QColor(192, 192, 192));
  setTitle(QStringLiteral("Document Record"));

  setMasterTable(kMainTable, QStringLiteral("TavoMain"), QStringLiteral("document"));
  addLinkedTable(kManufacturerList);
  addLinkedTable(kKeywordList);

  FieldSpec id;
  id.name = id.boundField = QStringLiteral("ID");
  id.label = QStringLiteral("ID : ");
  id.rect = twips(105, 15, 2424, 330);
  id.readOnly = true;
  id.displayFormat = QStringLiteral("ID Number");
  addField(id);

  for (const FieldLayout& layout : kTextFields) {
    FieldSpec field;
    field.name = field.boundField = QString::fromLatin1(layout.name);
    field.label = QString::fromLatin1(layout.label);
    field.rect = twips(layout.x, layout.y, layout.width, layout.height);
    field.multiline = layout.kind != FieldLayout::OneLine;
    field.labelAbove = layout.kind == FieldLayout::LinesLabelAbove;
    if (field.name == QLatin1String("CaseName")) field.labelFont.points = 10;
    addField(field);
  }

  addText(QStringLiteral("Date:"), twips(5384, 347, 570, 225), kText);
  addText(QStringLiteral("/"), twips(6216, 362, 60, 240), kText);
  addText(QStringLiteral("/"), twips(6689, 362, 60, 240), kText);
  for (const DateLayout& layout : kDateFields) {
    FieldSpec field;
    field.name = field.boundField = QString::fromLatin1(layout.name);
    field.rect = twips(layout.x, 332, layout.width, 300);
    field.picture = QString::fromLatin1(layout.picture);
    field.displayFormat = QStringLiteral("MonthDay");
    addField(field);
  }
  addText(QStringLiteral("Rev. 7/15/96"), twips(6120, 45, 930, 180), kSmallBold);

  for (const FrameLayout& layout : kDetailFrames) {
    host::TableFrameSpec frame;
    frame.name = QString::fromLatin1(layout.name);
    frame.table = QString::fromLatin1(layout.table);
    frame.rect = twips(layout.x, layout.y, layout.width, layout.height);
    // One column across the frame, less its border.
    frame.columns = {
        {QString::fromLatin1(layout.field), QString::fromLatin1(layout.header), frame.rect.width() - 4, {}}};
    frame.headerHeight = host::twipsToPixels(layout.headerHeight);
    frame.rowHeight = host::twipsToPixels(layout.rowHeight);
    frame.linkField = QStringLiteral("ID");
    frame.entryName = QString::fromLatin1(layout.entryName);
    frame.font = kText;
    // Manufacturers are picked from the manufacturer list, shown with their names.
    if (frame.table == kManufacturerTable) {
      frame.pickSource = QStringLiteral("[ManuList.ManuAbbrev]");
      frame.pickNameField = QStringLiteral("ManuName");
    }
    addTableFrame(frame);
  }

  FieldSpec position;
  position.name = QStringLiteral("Record_Number");
  position.rect = twips(7710, 1140, 645, 300);
  position.computed = FieldSpec::Computed::RecordNumber;
  position.readOnly = true;
  position.valueFont = kBold;
  position.displayFormat = QStringLiteral("Integer");
  addField(position);
  addText(QStringLiteral(":"), twips(8385, 1200, 60, 240), kText);
  FieldSpec count = position;
  count.name = QStringLiteral("Number_of_Records");
  count.rect = twips(8445, 1140, 720, 300);
  count.computed = FieldSpec::Computed::RecordCount;
  addField(count);

  addButton(
      QStringLiteral("FindButton"), QStringLiteral("Find"), twips(6045, 705, 750, 390), [this] { findButton(); },
      kText);
  addButton(
      QStringLiteral("ResetButton"), QStringLiteral("Reset"), twips(6795, 705, 750, 390), [this] { resetButton(); },
      kText);
  addButton(
      QStringLiteral("NewItemButton"), QStringLiteral("New Item"), twips(7550, 702, 1039, 394),
      [this] { newItemButton(); }, kText);
  addButton(
      QStringLiteral("DoneButton"), QStringLiteral("Done"), twips(8592, 703, 799, 393), [this] { doneButton(); },
      kText);
  addButton(
      QStringLiteral("PrintCurrentButton"), QStringLiteral("Print Current"), twips(6000, 1110, 1455, 360),
      [this] { printCurrentButton(); }, kText);

  struct NavigationButton {
    const char* name;
    const char* caption;
    const char* toolTip;  // the caption's signs say it only to those who know them
    std::function<void()> push;
  };
  const NavigationButton navigation[] = {
      {"FirstRecordButton", "||<", "First record (Ctrl+PgUp)", [this] { firstRecordButton(); }},
      {"Back1000Button", "|<<", "Back 1000 records", [this] { stepBack(1000); }},
      {"Back100Button", "|<", "Back 100 records", [this] { stepBack(100); }},
      {"Back10Button", "<<", "Back 10 records", [this] { stepBack(10); }},
      {"PriorRecordButton", "<", "Previous record (PgUp)", [this] { priorRecordButton(); }},
      {"NextRecordButton", ">", "Next record (PgDown)", [this] { nextRecordButton(); }},
      {"Forward10Button", ">>", "Forward 10 records", [this] { stepForward(10); }},
      {"Forward100Button", ">|", "Forward 100 records", [this] { stepForward(100); }},
      {"Forward1000Button", ">>|", "Forward 1000 records", [this] { stepForward(1000); }},
      {"LastRecordButton", ">||", "Last record (Ctrl+PgDown)", [this] { lastRecordButton(); }},
  };
  int x = 5085;
  for (const NavigationButton& button : navigation) {
    const QString name = QString::fromLatin1(button.name);
    addButton(name, QString::fromLatin1(button.caption), twips(x, 1485, 390, 345), button.push, kBold);
    object(name).setToolTip(QString::fromLatin1(button.toolTip));
    x += 405;
  }
}

}  // namespace records
