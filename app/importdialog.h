#pragma once
// ImportDialog: File > Import Documents... in the window. The user names a CSV file
// or an XLSX workbook (its sheet, the first without one; and, if its columns need
// it, a mapping file) and how dates with slashes are written, then Check reads every row as an
// import would and shows the report: each refused row with its line, column and
// reason, and the values the lookup lists do not hold. Import is offered only after
// a check that lets the file in (all rows good, or only the good rows wanted), and
// goes back to needing a check when the file or an option changes. Close leaves at
// any time; nothing is written before Import. The report names the dialog's own
// fields and check boxes where it says what to choose.

#include <QDialog>

#include "host/transfer/importreport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ImportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ImportDialog(QWidget* parent = nullptr);

  void setFile(const QString& path);
  void setMapFile(const QString& path);
  void setSkipBad(bool skip);
  void setAddToLists(bool add);
  void setSheet(const QString& sheet);
  void setDayFirst(bool dayFirst);

  // The two steps, as the buttons run them. True when the check lets the file in,
  // or the import was written.
  bool check();
  bool importFile();

  QString reportText() const;
  bool canImport() const;
  const host::ImportReport& report() const { return report_; }

 private:
  bool run(bool dryRun);
  void changed();
  void browse(QLineEdit* edit, const QString& title, const QString& filter);

  QLineEdit* file_;
  QLineEdit* map_;
  QLineEdit* sheet_;
  QComboBox* dateOrder_;
  QCheckBox* skipBad_;
  QCheckBox* addToLists_;
  QPlainTextEdit* reportView_;
  QPushButton* check_;
  QPushButton* import_;
  host::ImportReport report_;
};
