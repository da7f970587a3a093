// FINDER's page: the 33 criteria fields with their labels, pictures and pick lists,
// the buttons and the fixed texts. Document-field criteria run down the left half
// under the date range; the manufacturer slots and the buttons stand top right, the
// keyword and name slots below them on the right.

#include "host/forms/geometry.h"
#include "host/values/values.h"
#include "search/finder.h"

namespace search {

namespace {

// Entries designed into the DocumentType pick list. They are the list's initial content; once the
// list opens, pickField's handler points it at [ItemType.ItemType] instead.
const QStringList& storedItemTypes() {
  static const QStringList entries = {
      QStringLiteral("ARTICLE,CORRESPONDENCE"),
      QStringLiteral("ARTICLE,GENERAL"),
      QStringLiteral("ARTICLE,MEDICAL"),
      QStringLiteral("EXPERTS, CORRESPONDENCE"),
      QStringLiteral("EXPERTS, DEFENSE"),
      QStringLiteral("EXPERTS, PLAINTIFF"),
      QStringLiteral("GENERAL INFORMATION"),
      QStringLiteral("GENERAL INFORMATION, CORRESPONDENCE"),
      QStringLiteral("LEGAL REFERENCE"),
      QStringLiteral("LEGAL REFERENCE, CORRESPONDENCE"),
      QStringLiteral("PLEADINGS"),
      QStringLiteral("PLEADINGS, CORRESPONDENCE"),
      QStringLiteral("PLEADINGS, SAMPLE"),
      QStringLiteral("PRODUCT IDENTIFICATION"),
      QStringLiteral("PRODUCT IDENTIFICATION, CORRESPONDENCE"),
      QStringLiteral("SERVICES"),
      QStringLiteral("SERVICES, CORRESPONDENCE"),
      QStringLiteral("TRANSCRIPTS, CORRESPONDENCE"),
      QStringLiteral("TRANSCRIPTS, DEPOSITION"),
      QStringLiteral("TRANSCRIPTS, HEARING"),
      QStringLiteral("TRANSCRIPTS, TRIAL"),
      QStringLiteral("WITNESSES"),
      QStringLiteral("WITNESSES, CORRESPONDENCE"),
  };
  return entries;
}

// One list serves all five KeyWord slots, so an entry added here appears in each of them. As with
// the item types, the list turns to its table column when it opens.
const QStringList& storedKeyWords() {
  static const QStringList entries = {
      QStringLiteral("ALOPECIA"),
      QStringLiteral("ANTIBODY LEVELS"),
      QStringLiteral("ATYPICAL CONNECTIVE TISSUE DISEASE"),
      QStringLiteral("ATYPICAL NEUROLOGICAL DISEASE SYNDROME"),
      QStringLiteral("ATYPICAL RHEUMATIC SYNDROME"),
      QStringLiteral("BIOCOMPATIBILITY"),
      QStringLiteral("BIOLOGICAL INTERACTIONS"),
      QStringLiteral("BREAST FEEDING PROBLEMS"),
      QStringLiteral("CAPSULAR CONTRACTURE"),
      QStringLiteral("CHRONIC FATIGUE SYNDROME"),
      QStringLiteral("CLOSED CAPSULOTOMY"),
      QStringLiteral("COMPOUND BREAST PROTHESIS"),
      QStringLiteral("CONNECTIVE-TISSUE DISEASE"),
      QStringLiteral("DERMATOMYOSITIS"),
      QStringLiteral("FATIGUE"),
      QStringLiteral("FIBROMYALGIA"),
      QStringLiteral("FOREIGN BODY REACTION"),
      QStringLiteral("FOREIGN BODY TUMORS"),
      QStringLiteral("GEL BLEED"),
      QStringLiteral("GRANULOMA"),
      QStringLiteral("HUMAN ADJUVANT DISEASE"),
      QStringLiteral("HYPERTROPHIC SCARS"),
      QStringLiteral("IMMUNOTOXICITY"),
      QStringLiteral("IMPLANT AGING"),
      QStringLiteral("INFORMED CONSENT"),
      QStringLiteral("JOINT PAIN"),
      QStringLiteral("LEAKAGE"),
      QStringLiteral("LIPID INFILTRATION"),
      QStringLiteral("LUPUS"),
      QStringLiteral("LYMPHADENOPATHY"),
      QStringLiteral("MAMMOGRAPHY"),
      QStringLiteral("MIXED CONNECTIVE TISSUE DISEASE"),
      QStringLiteral("MULTIPLE SCLEROSIS"),
      QStringLiteral("MUSCLE FATIGUE"),
      QStringLiteral("MYELOMA"),
      QStringLiteral("NEUROFIBROMAS"),
      QStringLiteral("NONSPECIFIC AUTOIMMUNE CONDITION"),
      QStringLiteral("OPEN CAPSULOTOMY"),
      QStringLiteral("POLYMYOSITIS"),
      QStringLiteral("POLYURETHANE BREAST IMPLANTS"),
      QStringLiteral("PRIMARY SJOGREN'S SYNDROME"),
      QStringLiteral("RASHES"),
      QStringLiteral("RHEUMATOID ARTHRITIS"),
      QStringLiteral("RUPTURE"),
      QStringLiteral("RUPTURE RATE"),
      QStringLiteral("SALINE"),
      QStringLiteral("SCLERODERMA"),
      QStringLiteral("SILICONE FLUID INJECTIONS"),
      QStringLiteral("SILICONE FOAM IMPLANT"),
      QStringLiteral("SILICONE HYPERSENSITIVITY TEST"),
      QStringLiteral("SWELLING"),
      QStringLiteral("SYSTEMIC SCLEROSIS"),
      QStringLiteral("THROMBOSIS"),
  };
  return entries;
}

// Shared by the five Manuf slots, whose lists turn to [ManuList.ManuAbbrev] when they open.
const QStringList& storedManufacturers() {
  static const QStringList entries = {QStringLiteral("BM"), QStringLiteral("BX"), QStringLiteral("DC"),
                                      QStringLiteral("MG"), QStringLiteral("NA")};
  return entries;
}

// A drop-down field whose list takes the column `source` each time the form opens.
host::FieldSpec pickField(const QString& name, QRect rect, const QStringList& entries, const QString& source) {
  host::FieldSpec design;
  design.name = name;
  design.rect = rect;
  design.pickList = true;
  design.entries = entries;
  // The lambda holds its own copy of source, because it runs when the list opens, long after
  // buildLayout and the string it passed in are gone. A capture by reference would dangle.
  design.listOpen = [source](host::FormObject& list) { list.setDataSource(source); };
  return design;
}

// A field whose letters turn upper case as they are typed.
host::FieldSpec upperField(const QString& name, QRect rect) {
  host::FieldSpec design;
  design.name = name;
  design.rect = rect;
  // In a picture, "!" accepts a character and turns a letter upper case, and "*" repeats that for
  // any number of characters, so the text may have any length.
  design.picture = QStringLiteral("*!");
  return design;
}

// Used for the headings, the slashes and the document fields' labels, so a change here alters them
// together. The revision text and the date hint pass fonts of their own.
const host::FontSpec kLabelFont{QStringLiteral("Arial"), 9, true};

}  // namespace

void FinderForm::buildLayout() {
  setPage(host::inchesSize(10.0, 6.3), QColor(192, 192, 192));
  setTitle(QStringLiteral("Search Criteria"));
  addText(QStringLiteral("Rev. 7/15/96"), host::inches(0.15, 0.05, 1.0, 0.2), {QStringLiteral("Arial"), 7, false});

  // Date range, top left: month / day / year, start row over end row.
  addText(QStringLiteral("Date:"), host::inches(0.2, 0.35, 0.6, 0.25), kLabelFont);
  const struct {
    const char* prefix;
    const char* label;
    double top;
  } rows[] = {{"Start", "Start", 0.32}, {"End", "End", 0.66}};
  for (const auto& row : rows) {
    const QString prefix = QLatin1String(row.prefix);
    const struct {
      const char* part;
      double left, width;
    } parts[] = {{"Month", 1.0, 0.45}, {"Day", 1.65, 0.45}, {"Year", 2.3, 0.6}};
    for (const auto& part : parts) {
      host::FieldSpec design;
      design.name = prefix + QLatin1String(part.part);
      design.rect = host::inches(part.left, row.top, part.width, 0.27);
      design.displayFormat = QStringLiteral("Integer");
      // Digits only, as the hint "mm / dd / yy" says; a year of four digits is read too.
      design.picture =
          QLatin1String(part.part) == QLatin1String("Year") ? QStringLiteral("{####}") : QStringLiteral("{##}");
      addField(design);
    }
    addText(QStringLiteral("/"), host::inches(1.5, row.top, 0.1, 0.27), kLabelFont);
    addText(QStringLiteral("/"), host::inches(2.15, row.top, 0.1, 0.27), kLabelFont);
    addText(QLatin1String(row.label), host::inches(3.0, row.top, 0.6, 0.27), kLabelFont);
  }
  addText(QStringLiteral("mm / dd /  yy"), host::inches(1.05, 0.97, 1.8, 0.2), {QStringLiteral("Arial"), 8, false});

  // Document-field criteria down the left half, labels on their left.
  const struct {
    const char* name;
    const char* label;
  } documentFields[] = {
      {"DocumentType", "ItemType:"},   {"DocumentTitle", "Title:"}, {"DocumentSource", "Source:"},
      {"PublicationName", "PubName:"}, {"VolumeNumber", "Volume:"}, {"IssueNumber", "Issue:"},
      {"CourtName", "Court:"},         {"CaseNumber", "CaseNum:"},  {"CourtCaseName", "CaseName:"},
      {"SeeAlso", "SeeAlso:"},         {"Summary", "Summary:"},     {"CrossReferences", "Xrefs:"},
  };
  double top = 1.35;
  for (const auto& field : documentFields) {
    const QString name = QLatin1String(field.name);
    const QRect rect = host::inches(0.2, top, 4.6, 0.28);
    host::FieldSpec design = name == QLatin1String("DocumentType")
                                 ? pickField(name, rect, storedItemTypes(), QStringLiteral("[ItemType.ItemType]"))
                                 : upperField(name, rect);
    design.label = QLatin1String(field.label);
    design.labelWidth = host::inchesToPixels(0.95);
    design.labelFont = kLabelFont;
    addField(design);
    top += 0.4;
  }

  // Manufacturer slots, top right, "Mfg.:" left of the first.
  addText(QStringLiteral("Mfg.:"), host::inches(5.2, 0.32, 0.5, 0.27), kLabelFont);
  for (int slot = 1; slot <= 5; ++slot) {
    host::FieldSpec design = pickField(QStringLiteral("Manuf") + host::numberText(slot),
                                       host::inches(5.75, 0.32 + (slot - 1) * 0.34, 0.7, 0.27), storedManufacturers(),
                                       QStringLiteral("[ManuList.ManuAbbrev]"));
    design.pickNameField = QStringLiteral("ManuName");
    addField(design);
  }

  // Buttons stacked at the top right.
  const struct {
    const char* name;
    const char* caption;
    void (FinderForm::*handler)();
  } buttons[] = {
      {"RunSearchButton", "Run Search", &FinderForm::runSearchButtonPushButton},
      {"ResetSearchButton", "Reset Search", &FinderForm::resetSearchButtonPushButton},
      {"DoneButton", "Done", &FinderForm::doneButtonPushButton},
  };
  double buttonTop = 0.32;
  for (const auto& button : buttons) {
    const auto handler = button.handler;
    addButton(QLatin1String(button.name), QLatin1String(button.caption), host::inches(8.4, buttonTop, 1.4, 0.4),
              [this, handler] { (this->*handler)(); });
    buttonTop += 0.5;
  }

  // Keyword and name slots below, each a column under its heading.
  addText(QStringLiteral("KeyWords:"), host::inches(5.2, 2.25, 1.2, 0.25), kLabelFont);
  addText(QStringLiteral("Names:"), host::inches(8.1, 2.25, 1.2, 0.25), kLabelFont);
  for (int slot = 1; slot <= 5; ++slot) {
    const double slotTop = 2.55 + (slot - 1) * 0.4;
    addField(pickField(QStringLiteral("KeyWord") + host::numberText(slot), host::inches(5.2, slotTop, 2.75, 0.28),
                       storedKeyWords(), QStringLiteral("[KeyWords.KeyWord]")));
    addField(upperField(QStringLiteral("DocName") + host::numberText(slot), host::inches(8.1, slotTop, 1.7, 0.28)));
  }
}

}  // namespace search
