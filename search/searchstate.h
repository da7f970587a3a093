#pragma once
// The state of FINDER's search run and what the run needs from the form it runs on.
//
// SearchVars are FINDER's form variables: they live as long as the form is open, so
// a run starts with what the run before it left; every step sets a variable before
// it reads it. SearchContext is the run's view of the criteria form: the value of a
// criteria field by object name, and the wait form's text. The steps (daterange.h,
// criteriaquery.h, detailpass.h) and the run (searchrun.h) work on these two only,
// so they run the same under the real form and under a test.

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>

#include "host/qbe/query.h"

namespace search {

// Tables the search reads and writes (working directory and the user's :PRIV:).
inline const QString kMainTable = QStringLiteral("TavoMain.DB");
inline const QString kCandidateTable = QStringLiteral(":PRIV:SrchTemp.DB");
inline const QString kAnswerTable = QStringLiteral(":PRIV:SrchTmp2.DB");
inline const QString kHitTable = QStringLiteral(":PRIV:SrchHits.DB");
inline const QString kPassTable = QStringLiteral(":PRIV:SrchHit2.DB");

// The step names, compared as exact strings.
namespace step {
inline const QString Dates = QStringLiteral("Dates");
inline const QString DocumentType = QStringLiteral("DocumentType");
inline const QString Criteria = QStringLiteral("Criteria");
inline const QString RunQuery = QStringLiteral("RunQuery");
inline const QString Manufacturer = QStringLiteral("Manufacturer");
inline const QString KeyWord = QStringLiteral("KeyWord");
inline const QString Name = QStringLiteral("Name");
inline const QString Done = QStringLiteral("Done");
}  // namespace step

class SearchContext {
 public:
  virtual ~SearchContext() = default;
  // The value of the criteria field with this object name ("StartYear", "Manuf3");
  // null when it is blank.
  virtual QVariant criterionValue(const QString& objectName) = 0;
  // Shows text in the wait form's "WAITMESSAGE" and lets the screen catch up.
  virtual void showWaitMessage(const QString& text) = 0;
};

struct SearchVars {
  QString searchStep;         // the step that runs next
  bool dateStop = false;      // the date step ends date handling (no start year, or invalid)
  bool noDates = false;       // no start year given: the run has no date range
  QDate startDate;            // first day of the range
  QDate endDate;              // last day of the range, included
  QString dateText;           // the month/day/year text last converted
  bool endUnused = false;     // the status line says an end date without a start went unused
  bool haveCriteria = false;  // an item-type or text criterion was given
  // The criterion text of each column of the main query, by main-table field name
  // ("ItemType", "Title", ...); "" for no condition.
  QMap<QString, QString> criterionTexts;
  bool failed = false;      // a step could not use a table it needs (stepfailure.h)
  qint64 found = 0;         // documents in the hit table when the run ended; 0 after a failure
  QString queryText;        // the QBE text last built
  host::Query searchQuery;  // the query each text is read into and run from
};

// True when a criteria field counts as not filled in: null, or only blanks.
bool isBlank(const QVariant& value);
// The value a criteria field asks for: its text without the blanks at its edges,
// which are not part of it (blanks inside it are); "" when the field is blank.
QString typedValue(const QVariant& value);

}  // namespace search
