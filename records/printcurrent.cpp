// Print Current: copies the record the form shows into the one-record work table
// ":PRIV:OneRecrd.DB" and prints the report "OneRecrd.RDL" from it, in portrait,
// with the document's manufacturers (code and name), keywords and names as the
// report's {{Manufacturers}}, {{KeyWords}} and {{Names}}. A PDF of it is named for
// the document ("Document-1234.pdf").
// The record is found in tc by its ID, not by its position, since a position of the
// view names another record of tc once the view is filtered or New Item reopened tc.

#include "host/messages/messages.h"
#include "host/reports/report.h"
#include "host/values/values.h"
#include "records/documentlists.h"
#include "records/xavdesk.h"

namespace records {

namespace {

const QString kPrintTable = QStringLiteral(":PRIV:OneRecrd.DB");

const QString kNoPosition = QStringLiteral(
    "Cannot Print Current Record!\n\n"
    "Note ID of Current Record\n"
    "Reset the Form\n"
    "Use the Navigation Buttons to Go to that ID\n"
    "Then Print the Current Record");

}  // namespace

void XavDeskForm::printCurrentButton() {
  bool hasPosition = false;
  const qint32 position = host::longIntValue(value(QStringLiteral("Record_Number")), &hasPosition);
  const qint32 count = host::longIntValue(value(QStringLiteral("Number_of_Records")));
  if (!hasPosition || position < 1 || position > count) {
    host::msgInfo(QStringLiteral("ATTENTION"), kNoPosition);
    return;
  }

  // Write what the user typed first, so the print shows what the form shows; a
  // refused change has been reported by the form and stays on screen.
  if (!moveToRecNo(position)) return;

  bool hasId = false;
  const qint32 id = host::longIntValue(value(QStringLiteral("ID")), &hasId);
  if (!hasId || !ensureMainCursor() || !tc.locate(1, qint64(id))) {
    host::msgInfo(QStringLiteral("ERROR"), hasId ? QStringLiteral("Could Not Find\nRecord ID %1!").arg(id)
                                                 : QStringLiteral("Could Not Find\nthe Current Record!"));
    return;
  }

  host::tCursor rc;
  const bool filled =
      rc.open(kPrintTable) && rc.edit() && rc.empty() && rc.insertRecord() && rc.copyRecord(tc) && rc.endEdit();
  const QString why = rc.errorText();
  if (!filled) rc.cancelRecord();
  rc.close();
  if (!filled) {
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("Could Not Copy Record\nto Table: OneRecrd.DB!\n%1").arg(why));
    return;
  }

  DocumentLists lists;
  QString listError;
  if (!readDocumentLists(id, &lists, &listError)) {
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("Could Not Read the Lists\nof Record ID %1!\n%2").arg(id).arg(listError));
    return;
  }

  host::ReportPrintInfo qRptInfo;
  qRptInfo.orient = host::PrintPortrait;
  qRptInfo.name = QStringLiteral("OneRecrd.RDL");
  const QString lineBreak(QLatin1Char('\n'));
  const QList<host::ReportValue> listValues = {{QStringLiteral("Manufacturers"), lists.manufacturers.join(lineBreak)},
                                               {QStringLiteral("KeyWords"), lists.keywords.join(lineBreak)},
                                               {QStringLiteral("Names"), lists.names.join(lineBreak)}};
  host::Report qRpt;
  if (!qRpt.print(qRptInfo, listValues, QStringLiteral("Document-%1").arg(id)))
    host::msgInfo(QStringLiteral("ERROR"),
                  QStringLiteral("Could Not Print\nReport: OneRecrd.RDL!\n%1").arg(qRpt.lastError().message()));
}

}  // namespace records
