#pragma once
// XavDeskForm: the document record form "XavDesk.FDL". It shows one record of the
// main table "TAVOMAIN.DB" (data model name "TavoMain") with its manufacturers,
// keywords and names in three linked detail lists, in edit mode from arrival, and
// carries the buttons that step through the records, add a record under the next
// counter number, narrow the view to a search's hits and print the current record.
//
// The form's view (what the fields show) belongs to the host's data model; `tc` is
// the form's own cursor on the main table, open from the page's open to its close,
// which the New Item, Find, Reset and Print Current handlers work through. The
// handlers live in one file each: xavdesklayout.cpp (the page), navigation.cpp,
// newitem.cpp, searchfilter.cpp, printcurrent.cpp.

#include "host/forms/form.h"
#include "host/tables/tcursor.h"

namespace records {

class XavDeskForm : public host::Form {
  Q_OBJECT
 public:
  XavDeskForm();
  ~XavDeskForm() override;

  // Page handlers: open hides the tool bar, maximises and opens tc; arrive maximises
  // and enters edit mode; close empties the five work tables (each attempted even
  // when another fails) between the status texts "CLEANUP!" and "".
  void open(const host::Event& event) override;
  void arrive(const host::Event& event) override;
  void close(const host::Event& event) override;

  // The work tables that closing the form leaves empty, in the order they are emptied.
  static const QStringList& workTables();

  // Narrows the view to the documents with these IDs, as Find narrows it to its hits
  // (Find Anywhere's hits); its count follows and Reset shows every record again.
  // False with the box text in *failure when the view cannot be filtered.
  bool showOnly(const QVector<qint64>& ids, QString* failure);

 private:
  void buildPage();

  // Button handlers (pushButton).
  void doneButton();
  void firstRecordButton();
  void lastRecordButton();
  void priorRecordButton();
  void nextRecordButton();
  void stepForward(qint32 step);
  void stepBack(qint32 step);
  void newItemButton();
  void findButton();
  void resetButton();
  // Gives the view the filter ids ("3 OR 17"), remembered for New Item.
  bool filterView(const QString& ids, QString* failure);
  void printCurrentButton();

  // New Item's steps after the blank record is pending in tc.
  // Takes the counter's number under its lock and advances it; false with the
  // box text in *failure when the lock, the read or the write fails.
  bool takeNextNumber(qint32* number, QString* failure);
  // Gives a number taken for a record that could not be stored back to the counter,
  // when no one has taken a number since.
  void returnNumber(qint32 number);
  void showNewRecord(qint32 id);
  // Opens tc on the main table when it is not open (a failed open at start-up).
  bool ensureMainCursor();

  host::tCursor tc;
  qint32 newRec = 0;
  qint32 maxRec = 0;
  qint32 CurrRec = 0;
  // The ID filter that Find last gave the view ("" = none); New Item widens it by a
  // new record's ID so that the record it makes is the one shown.
  QString viewFilter_;
  // Set by the close handler; a Find that resumes after its form closed does no more.
  bool closed_ = false;
};

}  // namespace records
