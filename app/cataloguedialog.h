#pragma once
// The small dialog of File > New Catalogue... and Open Catalogue...: where the
// catalogue is, a folder (typed, or chosen with Browse...) or a server target typed
// ("postgresql://HOST/DB", "host=... dbname=...", "service=NAME"); New Catalogue adds
// whether the demo documents go in, and how many. OK stays greyed until a place is
// given; Cancel and Esc leave everything as it was.

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

class CatalogueDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Purpose { New, Open };
  CatalogueDialog(Purpose purpose, QWidget* parent);

  // The folder or server target, trimmed.
  QString catalogue() const;
  void setCatalogue(const QString& catalogue);
  // New Catalogue: the demo documents asked for, 0 for none.
  int demoCount() const;
  void setDemoCount(int count);  // 0 unticks the box

 private:
  void browse();
  void updateOk();

  Purpose purpose_;
  QLineEdit* place_;
  QCheckBox* demo_ = nullptr;
  QSpinBox* demoCount_ = nullptr;
  QDialogButtonBox* buttons_;
};
