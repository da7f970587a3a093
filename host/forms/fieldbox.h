#pragma once
// FieldBox: a field object on a page, one box that holds its label and its edit
// area (a line, several lines, or an editable drop-down pick list). It applies the
// field's rule (entryrule.h: picture, one line, size in characters) to every
// character typed, whether by the user, by the driver (typeText) or by a module
// (setValue), and says why it refused one.
// The box carries the field's object name; its editor is a child without a name.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "host/forms/entryrule.h"
#include "host/forms/form.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;

namespace host {

class FieldBox : public QWidget {
  Q_OBJECT
 public:
  FieldBox(const FieldSpec& design, QWidget* page);

  const FieldSpec& design() const { return spec_; }
  // The text the field holds ("" when blank).
  QString text() const;
  // Shows a value read from a table: no picture applies, no edited() signal.
  void showText(const QString& text);
  // Sets the value as the user would see it: the picture applies, and a bound field's
  // record takes the change (edited()). False, with the field unchanged and the
  // reason in *reason, when the value does not fit.
  bool setText(const QString& text, QString* reason);
  // Clears the field and types text one character at a time, as a user would.
  // Characters that the picture or the size refuse are dropped; false with the
  // first reason when any was.
  bool typeText(const QString& text, QString* reason);

  // Characters the field takes (an Alpha n field's n); 0 for no limit.
  void setMaxChars(int count);
  // A field bound to a number field: its value reads as a number.
  void setNumeric(bool numeric) { numeric_ = numeric; }
  bool isNumeric() const { return numeric_; }
  int maxChars() const { return rule_.maxChars(); }
  void setEditable(bool editable);  // read-only fields stay read-only
  bool isEditable() const;

  // Pick lists. With names, the open list shows each entry with its name beside it
  // ("DC  Dow Corning"), and picking one sets the entry alone ("DC").
  void setEntries(const QStringList& entries, const QStringList& names = {});
  QStringList entries() const;  // the entries as they are set ("DC")
  void setDataSource(const QString& source) { dataSource_ = source; }
  QString dataSource() const { return dataSource_; }

  QWidget* editor() const;

  // Places the box, its label and its edit area at zoom (1.0 = the design's size):
  // the label as wide as its text (or labelWidth), left of the edit area or above it.
  void layOut(double zoom);
  // The edit area in the box's coordinates; the page's layout may cut it back so that
  // it runs under no other object (pagelayout.h).
  QRect editArea() const { return editArea_; }
  void setEditArea(const QRect& area);
  // Where the label's text is drawn, in the box's coordinates; empty without a label.
  QRect labelArea() const;

 signals:
  // The user (or the driver) changed the text.
  void edited(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refused(const QString& reason);
  void setValidator(QLineEdit* line, QObject* owner);

  FieldSpec spec_;
  EntryRule rule_;
  bool numeric_ = false;
  bool showing_ = false;  // true while showText sets the editor
  QString dataSource_;
  QRect editArea_;  // the editor and its frame
  QLabel* label_ = nullptr;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
  QComboBox* combo_ = nullptr;
};

}  // namespace host
