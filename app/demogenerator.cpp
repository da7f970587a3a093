/*
 * Makes up the documents of a demo catalogue, each one from its ID and the lists given to the
 * constructor, so the same input gives the same document in whatever order they are made.
 * makeDocument seeds a Random from the ID and hands it through the steps: item type, date,
 * attached lists, body, references. Later steps read what earlier ones set, and the texts are cut
 * to their field sizes at the end. The order of the draws is part of the result: one draw more or
 * less changes the rest of that document, though no other document, since each has its own Random.
 */
#include "app/demogenerator.h"

#include <algorithm>
#include <charconv>

#include "records/catalogue.h"

namespace {

// splitmix64: small, fast and the same everywhere, so demo catalogues are reproducible.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Only state_ carries over from one call to the next; it moves by a fixed step, and the lines
  // below scramble a copy of it. The arithmetic is meant to wrap at 64 bits, which is well defined
  // for unsigned types.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number from 0 to n - 1 (n > 0).
  int below(int n) { return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32); }
  // Both ends are included: between(1, 12) is 1 + below(12). low must not exceed high. Like the
  // other helpers here it costs exactly one draw, because below() takes one and scales its upper
  // 32 bits to the range.
  int between(int low, int high) { return low + below(high - low + 1); }
  // chance(6) holds for the rolls 0 to 5 out of 0 to 99.
  bool chance(int percent) { return below(100) < percent; }
  template <std::size_t N>
  const char* pick(const char* const (&pool)[N]) {
    // The pool's length is part of the calculation, so adding, removing or moving an entry changes
    // the demo documents that draw from that pool.
    return pool[below(static_cast<int>(N))];
  }
  // An index drawn by weights (percentages that need not sum to 100).
  template <std::size_t N>
  int weighted(const int (&weights)[N]) {
    int total = 0;
    for (int w : weights) total += w;
    // The roll is used up weight by weight. With {20, 35, 20, 12, 8, 5} a roll of 60 becomes 40
    // after the first weight and 5 after the second; 5 is below 20, so the index is 2.
    int roll = below(total);
    for (std::size_t i = 0; i < N; ++i) {
      if (roll < weights[i]) return static_cast<int>(i);
      roll -= weights[i];
    }
    // Not reached while the weights are not negative and their sum is above 0, since the roll is
    // below the sum.
    return 0;
  }

 private:
  std::uint64_t state_;
};

void appendNumber(std::string& text, int number) {
  char buffer[16];
  // to_chars ignores the locale and writes no closing zero, so the text is appended up to
  // result.ptr. 16 characters hold any 32-bit int with its sign.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  text.append(buffer, result.ptr);
}

void appendPadded(std::string& text, int number, int width) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  // Fills up with zeros but never cuts: 42 with width 4 gives 0042, while 12345 with width 4 stays
  // 12345. The callers pass no negative numbers; a minus sign would land after the zeros.
  for (int i = static_cast<int>(result.ptr - buffer); i < width; ++i) text += '0';
  text.append(buffer, result.ptr);
}

// Keeps a generated text within its field: pieces are chosen short enough, and where
// a combination still runs long it ends at the last word that fits.
void fit(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  // The search starts at index limit itself, one past the last character allowed, so a word that
  // ends exactly at the limit is kept: "ab cd ef" with limit 5 has a blank at 5 and becomes "ab
  // cd".
  std::size_t cut = text.rfind(' ', limit);
  // With no blank to cut at, or only a leading one, the text is cut inside the word. Cutting at 0
  // would leave nothing.
  if (cut == std::string::npos || cut == 0) cut = limit;
  text.resize(cut);
  while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == ';')) text.pop_back();
}

// ---- word pools ---------------------------------------------------------------------

const char* const kTopics[] = {
    "silicone gel bleed",
    "capsular contracture",
    "implant rupture",
    "saline implant deflation",
    "polyurethane foam coating",
    "silicone migration to regional lymph nodes",
    "autoimmune symptoms after augmentation",
    "closed capsulotomy",
    "mammography of the augmented breast",
    "outcomes of explantation",
    "textured shell implants",
    "silicone in breast milk",
    "connective tissue disease",
    "gel-filled mammary prostheses",
    "informed consent for augmentation",
    "silicone granulomas",
    "shell degradation with implant age",
    "antinuclear antibodies in implant recipients",
    "chronic fatigue in women with implants",
    "silent rupture detected by MRI",
    "rupture rates of second-generation implants",
    "foreign body reaction to silicone",
    "silicone fluid injections",
    "breast feeding after augmentation",
    "scleroderma and silicone exposure",
};

// Title pieces carry no blank at the end; makeBody adds it before the topic. Some end in a colon,
// so they have to read well directly before a noun phrase.
const char* const kArticleOpenings[] = {
    "A five-year follow-up of", "Case report:",         "Clinical review of",
    "Epidemiologic study of",   "Histopathology of",    "Immunologic findings in",
    "Long-term results of",     "New evidence on",      "Retrospective analysis of",
    "Risk factors for",         "The controversy over", "Women, implants and",
};

// Each entry is a singular without an article, because an article's title adds a plain "s" to it
// and a product's title may put "for the" before it. A new entry must bear both.
const char* const kImplantKinds[] = {
    "silicone gel-filled mammary implant", "saline-filled inflatable implant", "double-lumen mammary implant",
    "polyurethane-covered implant",        "textured tissue expander",         "low-bleed gel implant",
    "smooth-wall saline implant",
};

const char* const kFirstNames[] = {
    "Alan",  "Anna", "Barbara", "Carol", "David",    "Elizabeth", "George", "Helen", "James",  "Karen",
    "Linda", "Mary", "Michael", "Nancy", "Patricia", "Peter",     "Robert", "Susan", "Thomas",
};

const char* const kLastNames[] = {
    "Ashby",     "Brennan", "Castillo", "Chen",   "Fitzgerald", "Garcia", "Hartwell", "Jones",     "Kowalski",
    "Lindqvist", "Nguyen",  "O'Brien",  "Okafor", "Pruitt",     "Reed",   "Smith",    "Whitcombe", "Williams",
};

const char* const kPlaintiffs[] = {
    "SMITH",  "JONES",    "GARCIA",   "WILLIAMS", "BRENNAN", "O'BRIEN",    "KOWALSKI",
    "NGUYEN", "CASTILLO", "HARTWELL", "REED",     "CHEN",    "FITZGERALD", "LINDQVIST",
};

// Fictional defendants: the demo names no real company in a made-up lawsuit.
const char* const kDefendants[] = {
    "MERIDIAN SURGICAL CORP.",  "BAXLEY HEALTHCARE CORP.",         "BRISTOL MEDICAL PRODUCTS, INC.",
    "MCGRATH MEDICAL CORP.",    "NORTH AMERICAN IMPLANT CO.",      "CONTOUR DEVICES, INC.",
    "SILCO LABORATORIES, INC.", "HALE PLASTIC SURGERY ASSOCIATES",
};

const char* const kCourts[] = {
    "United States District Court, Northern District of Alabama",
    "United States District Court, Eastern District of Michigan",
    "United States District Court, Southern District of Ohio",
    "United States Court of Appeals, Sixth Circuit",
    "Superior Court of California, County of Los Angeles",
    "District Court of Harris County, Texas",
    "Circuit Court of Cook County, Illinois",
    "Court of Common Pleas, Philadelphia County",
    "Supreme Court of the State of New York, County of Kings",
    "Ontario Court of Justice, General Division",
};

const char* const kMedicalJournals[] = {
    "Journal of Reconstructive Surgery",
    "Annals of Plastic Surgery Review",
    "Clinical Rheumatology Letters",
    "Biomaterials and Implants Quarterly",
    "American Journal of Medical Devices",
    "Arthritis and Immunology Reports",
    "Radiology of the Breast",
};

const char* const kGeneralPublications[] = {
    "The Evening Ledger",  "Women's Health Monthly",  "National Consumer Report",
    "The Midwest Courier", "Health Watch Newsletter",
};

const char* const kLegalPublications[] = {
    "Medical Device Litigation Reporter",
    "Product Liability Law Weekly",
    "Mass Tort Digest",
    "Trial Lawyers' Quarterly",
};

const char* const kAuthorSources[] = {
    "Hartwell A, Okafor S",
    "Lindqvist N, Chen R, Ashby P",
    "Castillo E",
    "Kowalski B, Reed T",
    "Nguyen M, Fitzgerald H, Williams P, Jones M",
    "Brennan J, Pruitt G",
};

const char* const kLawFirms[] = {
    "Law Offices of Brennan & Castillo", "Whitcombe, Ashby & Pruitt LLP",         "Plaintiffs' Steering Committee",
    "Defense Liaison Counsel",           "Hale, Reed & Okafor, Attorneys at Law", "Office of the Claims Administrator",
};

const char* const kAgencies[] = {
    "Public Health Information Office", "Implant Information Network",
    "Women's Health Advocacy Council",  "State Medical Board",
    "Harlan Medical Records Service",
};

const char* const kCourtReporters[] = {
    "Midstate Court Reporting, Inc.",
    "Official Court Reporter",
    "Lakeside Deposition Services",
    "Capitol Reporting Associates",
};

const char* const kManufacturerSources[] = {
    "Meridian Surgical Corp., Product Literature",
    "Baxley Healthcare Corp., Regulatory Affairs",
    "Bristol Medical Products, Inc.",
    "McGrath Medical Corp., Customer Service",
    "North American Implant Co.",
};

const char* const kPleadings[] = {
    "Plaintiffs' Master Complaint",
    "Second Amended Complaint",
    "Defendant's Motion for Summary Judgment",
    "Order Granting Motion to Compel Production of Documents",
    "Memorandum in Opposition to Motion to Dismiss",
    "Plaintiff's First Set of Interrogatories to Defendant",
    "Answer and Affirmative Defenses",
    "Notice of Removal",
    "Stipulated Protective Order",
    "Motion in Limine to Exclude Expert Testimony",
    "Plaintiff Fact Sheet",
    "Request for Production of Documents",
};

const char* const kHearings[] = {
    "motion for summary judgment",       "motion to compel",    "class certification",
    "admissibility of expert testimony", "settlement approval", "motion to dismiss",
};

const char* const kServices[] = {
    "Directory of explant pathology laboratories", "Fee schedule for medical record retrieval",
    "Court reporting and videography services",    "Independent medical examination panel",
    "Document imaging and coding services",        "Rheumatology referral list",
};

const char* const kGeneralTitles[] = {
    "Consumer information on", "Questions and answers about", "Fact sheet:",
    "Public meeting notes on", "Patient brochure on",
};

const char* const kLegalTitles[] = {
    "Annotated digest of decisions on", "Statute of limitations survey:", "Admissibility of epidemiologic evidence on",
    "Settlement program summary:",      "Choice of law in claims of",
};

const char* const kSummaryFindings[] = {
    "Reports",
    "Describes",
    "Finds no association between implants and",
    "Reviews the literature on",
    "Argues for further study of",
    "Summarizes testimony on",
    "Sets out the defense position on",
    "Sets out the plaintiffs' position on",
};

const char* const kSummaryTails[] = {
    "in women with implants",
    "after ten or more years of implantation",
    "among patients of one surgical practice",
    "in a cohort followed since augmentation",
    "with photographs and laboratory results",
    "with the manufacturer's internal memoranda attached",
};

// Names attached to documents; the pool holds names that contain one another
// (SMITH, JOHN SMITH, SMITHSON) as a name search meets them.
const char* const kNames[] = {
    "SMITH",
    "JOHN SMITH",
    "SMITHSON",
    "DAVID SMITH-JONES",
    "JONES",
    "MARY JONES",
    "DR. ALAN HARTWELL",
    "HARTWELL",
    "KAREN O'BRIEN",
    "LINDA GARCIA",
    "JOSÉ GARCÍA",
    "MÜLLER",
    "ANNA MÜLLER",
    "ROBERT CHEN",
    "PATRICIA WILLIAMS",
    "WILLIAMSON",
    "DR. SUSAN OKAFOR",
    "JAMES BRENNAN",
    "ELIZABETH CASTILLO",
    "MICHAEL NGUYEN",
    "BARBARA KOWALSKI",
    "THOMAS REED",
    "REEDER",
    "NANCY LINDQVIST",
    "DR. PETER ASHBY",
    "CAROL WHITCOMBE",
    "GEORGE PRUITT",
    "HELEN FITZGERALD",
};

const char* const kRoman[] = {"I", "II", "III", "IV", "V"};

// ---- what kind of document an item type names ----------------------------------------

enum class Kind { Article, GeneralArticle, Expert, General, Legal, Pleading, Product, Service, Transcript, Witness };

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The first match decides, so the order of the tests matters. ARTICLE comes before LEGAL, so a
// type with both words counts as a general article, and EXPERT comes before WITNESS. The search is
// for capitals only; an empty type or one without a known word is General.
Kind kindOf(const std::string& itemType) {
  if (contains(itemType, "ARTICLE")) return contains(itemType, "MEDICAL") ? Kind::Article : Kind::GeneralArticle;
  if (contains(itemType, "EXPERT")) return Kind::Expert;
  if (contains(itemType, "LEGAL")) return Kind::Legal;
  if (contains(itemType, "PLEADING")) return Kind::Pleading;
  if (contains(itemType, "PRODUCT")) return Kind::Product;
  if (contains(itemType, "SERVICE")) return Kind::Service;
  if (contains(itemType, "TRANSCRIPT")) return Kind::Transcript;
  if (contains(itemType, "WITNESS")) return Kind::Witness;
  return Kind::General;
}

// ---- pieces of a document ------------------------------------------------------------

void appendPerson(Random& random, std::string& text, bool doctor) {
  if (doctor) text += "Dr. ";
  text += random.pick(kFirstNames);
  text += ' ';
  text += random.pick(kLastNames);
}

// Only the first letter of the appended words changes, and only when it is a plain a to z: "silent
// rupture detected by MRI" keeps its MRI. start is remembered because text may already hold
// something.
void appendCapitalised(std::string& text, const char* words) {
  const std::size_t start = text.size();
  text += words;
  if (text.size() > start && text[start] >= 'a' && text[start] <= 'z')
    text[start] = static_cast<char>(text[start] - 32);
}

void makeDate(Random& random, DemoDocument* d) {
  // 0 stands for a part that is not known. The early returns below keep the parts nested: a day
  // only comes with a month, and a month only with a year.
  d->year = d->month = d->day = 0;
  if (random.chance(6)) return;  // undated
  // Most of the collection dates from the years of the litigation itself.
  d->year = random.chance(60) ? random.between(1985, 1999) : random.between(1970, 2025);
  if (random.chance(5)) return;  // the year alone
  d->month = random.between(1, 12);
  if (random.chance(10)) return;  // month and year
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The range of years includes 2000, which is a leap year by the rule of 400, so February 2000
  // may get day 29.
  const bool leap = (d->year % 4 == 0 && d->year % 100 != 0) || d->year % 400 == 0;
  const int days = kDays[d->month - 1] + (d->month == 2 && leap ? 1 : 0);
  d->day = random.between(1, days);
}

// Fills court, caseName and caseNum. yearHint is the document's year, or 0 when it is undated;
// then a year from 1985 to 1999 is drawn for the case number, while the document itself stays
// undated. caseNum must be empty on entry, because one of the forms below only appends to it.
void makeCase(Random& random, DemoDocument* d, int yearHint) {
  d->court = random.pick(kCourts);
  // One case in ten is the joint litigation, which has no plaintiff or defendant to draw.
  const int shape = random.below(10);
  if (shape == 0) {
    d->caseName = "IN RE: BREAST IMPLANT PRODUCT LIABILITY LITIGATION";
  } else {
    d->caseName = random.pick(kPlaintiffs);
    if (random.chance(30)) d->caseName += ", ET AL.";
    d->caseName += " v. ";
    d->caseName += random.pick(kDefendants);
    if (random.chance(25)) d->caseName += ", ET AL.";
  }
  // Two digits of the year: 1987 gives 87, and 2005 gives 5, which appendPadded writes as 05.
  const int yy = (yearHint > 0 ? yearHint : random.between(1985, 1999)) % 100;
  // The four forms look like CV-87-0042, 87-C-0042, BC000042 and CA 3:87-cv-00042; the third
  // leaves the year out.
  switch (random.below(4)) {
    case 0:
      d->caseNum = "CV-";
      appendPadded(d->caseNum, yy, 2);
      d->caseNum += '-';
      appendPadded(d->caseNum, random.between(1, 9999), 4);
      break;
    case 1:
      appendPadded(d->caseNum, yy, 2);
      d->caseNum += "-C-";
      appendPadded(d->caseNum, random.between(1, 9999), 4);
      break;
    case 2:
      d->caseNum = "BC";
      appendPadded(d->caseNum, random.between(1, 999999), 6);
      break;
    default:
      d->caseNum = "CA 3:";
      appendPadded(d->caseNum, yy, 2);
      d->caseNum += "-cv-";
      appendPadded(d->caseNum, random.between(1, 99999), 5);
      break;
  }
}

// Draws a topic of its own, so the one makeBody drew before the call does not appear in the title.
void makeCorrespondenceTitle(Random& random, DemoDocument* d) {
  if (random.chance(70)) {
    d->title = "Letter from ";
    appendPerson(random, d->title, random.chance(30));
    d->title += " to ";
    appendPerson(random, d->title, random.chance(30));
    d->title += " re ";
  } else {
    d->title = "Memorandum to file re ";
  }
  d->title += random.pick(kTopics);
  // The condition is drawn first and then just one of the two pools, so both outcomes cost two
  // draws. Written as a conditional, the order of the draws is fixed by the language, which keeps
  // the result the same with any compiler.
  d->source = random.chance(60) ? random.pick(kLawFirms) : random.pick(kAgencies);
}

void makeBody(Random& random, DemoDocument* d, bool correspondence) {
  const Kind kind = kindOf(d->itemType);
  // Drawn for every kind, including those whose title has no topic. Moving it into the cases that
  // use it would shift the later draws of the others.
  const char* topic = random.pick(kTopics);
  if (correspondence) {
    makeCorrespondenceTitle(random, d);
    // Being correspondence does not replace the kind: a letter whose type also names a pleading,
    // transcript or expert gets a court case in 60 of 100 draws. For other kinds the && stops
    // before the draw.
    if ((kind == Kind::Pleading || kind == Kind::Transcript || kind == Kind::Expert) && random.chance(60)) {
      makeCase(random, d, d->year);
    }
    return;
  }
  // There is no default, so a compiler that checks switches over enums can point out a Kind added
  // without a case here. The texts are empty at this point, which lets the cases build them with
  // += as well as with =.
  switch (kind) {
    case Kind::Article:
      appendCapitalised(d->title, random.pick(kArticleOpenings));
      d->title += ' ';
      d->title += topic;
      if (random.chance(40)) {
        d->title += " in patients with ";
        d->title += random.pick(kImplantKinds);
        d->title += 's';
      }
      d->source = random.pick(kAuthorSources);
      d->pubName = random.pick(kMedicalJournals);
      appendNumber(d->volumeNum, random.between(1, 120));
      if (random.chance(85)) {
        // Only the prefix depends on this draw; the number follows either way, giving "Suppl. 3"
        // or "3".
        if (random.chance(10)) d->issueNum = "Suppl. ";
        appendNumber(d->issueNum, random.between(1, 12));
      }
      break;
    case Kind::GeneralArticle:
      appendCapitalised(d->title, topic);
      d->title += random.chance(50) ? ": what women should know" : ": the lawsuits multiply";
      d->source = random.chance(50) ? random.pick(kAuthorSources) : random.pick(kAgencies);
      d->pubName = random.pick(kGeneralPublications);
      if (random.chance(40)) appendNumber(d->volumeNum, random.between(1, 60));
      if (random.chance(50)) appendNumber(d->issueNum, random.between(1, 52));
      break;
    case Kind::Expert:
      switch (random.below(3)) {
        case 0:
          d->title = "Expert report of ";
          break;
        case 1:
          d->title = "Curriculum vitae of ";
          break;
        default:
          d->title = "Affidavit of ";
          break;
      }
      appendPerson(random, d->title, true);
      d->title += " on ";
      d->title += topic;
      d->source = random.pick(kLawFirms);
      makeCase(random, d, d->year);
      break;
    case Kind::Legal:
      appendCapitalised(d->title, random.pick(kLegalTitles));
      d->title += ' ';
      d->title += topic;
      d->source = random.pick(kLawFirms);
      // Publication, volume and issue come together or not at all here, unlike in a general
      // article, which always has a publication and draws volume and issue separately.
      if (random.chance(60)) {
        d->pubName = random.pick(kLegalPublications);
        appendNumber(d->volumeNum, random.between(1, 40));
        appendNumber(d->issueNum, random.between(1, 24));
      }
      break;
    case Kind::Pleading:
      // The prefix is assigned and the pleading then appended, so without SAMPLE in the type the
      // pleading alone is the title.
      if (contains(d->itemType, "SAMPLE")) d->title = "Sample form: ";
      d->title += random.pick(kPleadings);
      d->source = random.pick(kLawFirms);
      makeCase(random, d, d->year);
      break;
    case Kind::Product:
      switch (random.below(3)) {
        case 0:
          d->title = "Product insert: ";
          break;
        case 1:
          d->title = "Lot number chart for the ";
          break;
        default:
          d->title = "Catalogue of styles and sizes: ";
          break;
      }
      d->title += random.pick(kImplantKinds);
      d->source = random.pick(kManufacturerSources);
      break;
    case Kind::Service:
      d->title = random.pick(kServices);
      d->source = random.chance(50) ? random.pick(kCourtReporters) : random.pick(kAgencies);
      break;
    case Kind::Transcript: {
      // 1 is a hearing, 2 a trial and 0 a deposition, which also takes any transcript type that
      // names neither of the others. A hearing has a subject, the other two a person.
      const int which = contains(d->itemType, "HEARING") ? 1 : contains(d->itemType, "TRIAL") ? 2 : 0;
      if (which == 1) {
        d->title = "Transcript of hearing on ";
        d->title += random.pick(kHearings);
      } else {
        d->title = which == 2 ? "Trial testimony of " : "Deposition of ";
        appendPerson(random, d->title, random.chance(40));
        d->title += which == 2 ? ", Day " : ", Volume ";
        // Trial testimony is counted in days from 1 to 30, a deposition in the Roman volumes of
        // kRoman.
        if (which == 2) {
          appendNumber(d->title, random.between(1, 30));
        } else {
          d->title += random.pick(kRoman);
        }
      }
      d->source = random.pick(kCourtReporters);
      makeCase(random, d, d->year);
      break;
    }
    case Kind::Witness:
      if (random.chance(30)) {
        // A witness list names nobody in its title, so no person is drawn for it.
        d->title = random.chance(50) ? "Plaintiffs' witness list" : "Defendant's witness list";
      } else {
        d->title = random.chance(50) ? "Statement of " : "Summary of testimony of ";
        appendPerson(random, d->title, false);
      }
      d->source = random.pick(kLawFirms);
      if (random.chance(50)) makeCase(random, d, d->year);
      break;
    case Kind::General:
      appendCapitalised(d->title, random.pick(kGeneralTitles));
      d->title += ' ';
      d->title += topic;
      d->source = random.pick(kAgencies);
      break;
  }
}

// Needs d->id and d->manufacturers to be set already: the first limits the references, the second
// gives the prefix of the Bates numbers.
void makeReferences(Random& random, DemoDocument* d) {
  // Document 1 has nothing before it. The test of the ID stands first, so for that document the 25
  // percent draw is not made at all and the exhibits branch is tried.
  if (d->id > 1 && random.chance(25)) {
    // One to three distinct earlier documents, in ascending order.
    int seen[3];
    int count = 0;
    // There are only id - 1 earlier documents. Without this bound document 2 could want three
    // different ones, and the loop below would never end. Document 3 with a draw of 3 gets 2.
    const int wanted = std::min(random.between(1, 3), d->id - 1);
    while (count < wanted) {
      const int other = random.between(1, d->id - 1);
      // A number already in seen is not counted, and the loop draws again.
      if (std::find(seen, seen + count, other) == seen + count) seen[count++] = other;
    }
    for (int i = 1; i < count; ++i) {  // at most three: insertion sort
      for (int j = i; j > 0 && seen[j - 1] > seen[j]; --j) std::swap(seen[j - 1], seen[j]);
    }
    // Comes out as "See also ID 4; ID 17".
    d->seeAlso = "See also ID ";
    for (int i = 0; i < count; ++i) {
      if (i > 0) d->seeAlso += "; ID ";
      appendNumber(d->seeAlso, seen[i]);
    }
  } else if (random.chance(5)) {
    d->seeAlso = "See deposition exhibits ";
    const int first = random.between(1, 80);
    appendNumber(d->seeAlso, first);
    d->seeAlso += '-';
    // At least 1 is added, so the range always runs upwards, such as 12-15.
    appendNumber(d->seeAlso, first + random.between(1, 9));
  }
  if (random.chance(70)) {
    d->summary = random.pick(kSummaryFindings);
    d->summary += ' ';
    d->summary += random.pick(kTopics);
    d->summary += ' ';
    d->summary += random.pick(kSummaryTails);
    d->summary += '.';
    if (random.chance(40)) {
      d->summary += " Mentions ";
      d->summary += random.pick(kTopics);
      d->summary += " and ";
      d->summary += random.pick(kTopics);
      d->summary += '.';
    }
  }
  if (random.chance(30)) {
    if (random.chance(50)) {
      d->xrefs = "Exhibit ";
      appendNumber(d->xrefs, random.between(1, 250));
      d->xrefs += "; ";
    }
    d->xrefs += "Bates ";
    // The first manufacturer drawn for the document gives the prefix, and PL stands in when it has
    // none, as in "Bates PL-000123 to 000150".
    d->xrefs += d->manufacturers.empty() ? std::string("PL") : d->manufacturers.front();
    d->xrefs += '-';
    // With up to 400 added below, the last number is at most 900400, so both ends keep to six
    // digits.
    const int first = random.between(1, 900000);
    appendPadded(d->xrefs, first, 6);
    d->xrefs += " to ";
    appendPadded(d->xrefs, first + random.between(1, 400), 6);
  }
}

// count distinct entries of pool, in the order drawn.
void pickDistinct(Random& random, const std::vector<std::string>& pool, int count, std::vector<std::string>* out) {
  // The list is emptied first, so a DemoDocument used again does not keep the entries of the
  // document before.
  out->clear();
  // Room for 8 indexes, so count must not exceed 8. The weight tables in makeDocument ask for 5 at
  // most.
  int chosen[8];
  const int size = static_cast<int>(pool.size());
  // A pool with fewer entries than asked for is used up whole; otherwise the loop would look
  // forever for another distinct entry. An empty pool makes count 0, and nothing is drawn.
  if (count > size) count = size;
  for (int n = 0; n < count;) {
    const int index = random.below(size);
    bool seen = false;
    for (int i = 0; i < n; ++i) seen = seen || chosen[i] == index;
    // n does not move on, so a repeated index costs a draw but no place in the result.
    if (seen) continue;
    chosen[n++] = index;
    out->push_back(pool[index]);
  }
}

std::vector<std::string> utf8List(const QStringList& list) {
  std::vector<std::string> result;
  for (const QString& entry : list) result.push_back(entry.toStdString());
  return result;
}

// The document's texts with the main-table fields they go to.
struct TextField {
  // A pointer to member lets the constructor, the clearing and the cutting go through the texts in
  // one loop each, instead of naming twelve fields three times.
  std::string DemoDocument::*member;
  const char* field;
};
// limits_ is filled in this order, so entry i here and limits_[i] belong together. A new text of
// DemoDocument needs a row, or it is neither cleared nor cut. The second column has to name a
// field of the main table, because the constructor looks up its size by it.
const TextField kTextFields[] = {
    {&DemoDocument::itemType, "ItemType"}, {&DemoDocument::title, "Title"},
    {&DemoDocument::source, "Source"},     {&DemoDocument::court, "Court"},
    {&DemoDocument::caseNum, "CaseNum"},   {&DemoDocument::caseName, "CaseName"},
    {&DemoDocument::pubName, "PubName"},   {&DemoDocument::volumeNum, "VolumeNum"},
    {&DemoDocument::issueNum, "IssueNum"}, {&DemoDocument::seeAlso, "SeeAlso"},
    {&DemoDocument::summary, "Summary"},   {&DemoDocument::xrefs, "Xrefs"},
};

// pickDistinct takes a vector of strings, so the array is converted once and then shared by the
// documents.
const std::vector<std::string>& namePool() {
  static const std::vector<std::string> pool(std::begin(kNames), std::end(kNames));
  return pool;
}

}  // namespace

// The lists are converted to UTF-8 once, not for each document. itemTypes must hold at least one
// entry, since makeDocument picks from it without a test; keywords and manufacturerCodes may be
// empty, and the documents then have none.
DemoGenerator::DemoGenerator(const QStringList& itemTypes, const QStringList& keywords,
                             const QStringList& manufacturerCodes)
    : itemTypes_(utf8List(itemTypes)), keywords_(utf8List(keywords)), manufacturerCodes_(utf8List(manufacturerCodes)) {
  // Field sizes come from the table definitions, so the texts fit whatever they say.
  const host::TableStructure main = records::mainTableStructure();
  for (const TextField& text : kTextFields) {
    limits_.push_back(static_cast<std::size_t>(main.fields[main.fieldIndex(QLatin1String(text.field))].size));
  }
}

void DemoGenerator::makeDocument(int id, DemoDocument* d) const {
  // Random sees nothing but the ID. The factor differs from the step that next() adds; were they
  // equal, document 2 would repeat the draws of document 1, one place further on.
  Random random(static_cast<std::uint64_t>(id) * 0xD1B54A32D192ED03ULL + 0x5EEDULL);
  d->id = id;
  // The steps below append to several texts, so the remains of an earlier document in *d would run
  // into the new one.
  for (const TextField& text : kTextFields) (d->*text.member).clear();
  // A few documents were catalogued without a kind.
  if (!random.chance(1)) d->itemType = itemTypes_[random.below(static_cast<int>(itemTypes_.size()))];
  // Has to come before makeBody, which takes the year of a case number from d->year.
  makeDate(random, d);

  // The position of a weight is the count it stands for: 20 in 100 documents have no manufacturer
  // and 35 have one. A longer table raises the highest count, which must stay within the 8 places
  // of pickDistinct.
  static const int kManufacturerCounts[] = {20, 35, 20, 12, 8, 5};  // 0..5
  static const int kKeywordCounts[] = {15, 30, 25, 18, 12};         // 0..4
  static const int kNameCounts[] = {35, 35, 20, 10};                // 0..3
  pickDistinct(random, manufacturerCodes_, random.weighted(kManufacturerCounts), &d->manufacturers);
  pickDistinct(random, keywords_, random.weighted(kKeywordCounts), &d->keywords);
  pickDistinct(random, namePool(), random.weighted(kNameCounts), &d->names);

  // The item type is still uncut here, so its words can be recognised however short the field is.
  makeBody(random, d, contains(d->itemType, "CORRESPONDENCE"));
  makeReferences(random, d);

  // Cutting comes last, when the texts are complete; makeReferences still appends to seeAlso,
  // summary and xrefs.
  for (std::size_t i = 0; i < std::size(kTextFields); ++i) fit(d->*kTextFields[i].member, limits_[i]);
}
