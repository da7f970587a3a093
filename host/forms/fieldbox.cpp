#include "host/forms/fieldbox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>

#include "host/forms/formhost.h"
#include "host/forms/pagelayout.h"
#include "host/forms/zoom.h"

namespace host {

namespace {

// The edit area's frame, and the margin around the text of a several-lines field.
constexpr int kBorder = 1;
constexpr int kTextMargin = 1;

// A several-lines edit area that runs every insertion (a key, a paste) through the
// box's rule before it lands, since QPlainTextEdit has no validator of its own.
class RuledTextEdit : public QPlainTextEdit {
 public:
  // Turns *inserted into what may go in; false with the reason when any of it may not.
  using Rule = std::function<bool(QString* inserted, QString* reason)>;
  using Refusal = std::function<void(const QString& reason)>;
  RuledTextEdit(Rule rule, Refusal refusal, QWidget* parent)
      : QPlainTextEdit(parent), rule_(std::move(rule)), refusal_(std::move(refusal)) {}

 protected:
  // Only printable characters and Return go through the rule here. Backspace, arrows and shortcuts
  // stay with the base class, whose paste comes back through insertFromMimeData().
  void keyPressEvent(QKeyEvent* event) override {
    QString typed = event->text();
    // Return's own text is a carriage return; the document's line break is "\n".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = QStringLiteral("\n");
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (isReadOnly() || command || typed.isEmpty() || (!startsPrintable(typed) && typed != QLatin1String("\n"))) {
      QPlainTextEdit::keyPressEvent(event);
      return;
    }
    insertRuled(typed);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText()) insertRuled(source->text());
  }

 private:
  // An emoji arrives as a surrogate pair, which QChar alone does not call printable.
  static bool startsPrintable(const QString& text) {
    // Both halves are joined before the test, because half a pair is no printable character by
    // itself.
    const bool pair = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
    return QChar::isPrint(pair ? QChar::surrogateToUcs4(text[0], text[1]) : char32_t(text[0].unicode()));
  }
  // Inserts what the rule leaves of the text in place of the selection. When nothing is left it
  // returns early, since inserting an empty string would still delete the selected text.
  void insertRuled(QString text) {
    QString reason;
    if (!rule_(&text, &reason)) {
      refusal_(reason);
      if (text.isEmpty()) return;  // what fits of a paste still goes in
    }
    textCursor().insertText(text);
  }
  Rule rule_;
  Refusal refusal_;
};

}  // namespace

FieldBox::FieldBox(const FieldSpec& design, QWidget* page)
    : QWidget(page),
      spec_(design),
      rule_(design.name, Picture(design.picture), 0,
            design.multiline ? EntryRule::Lines::Many : EntryRule::Lines::One) {
  setObjectName(design.name);
  if (!design.label.isEmpty()) {
    label_ = new QLabel(design.label, this);
    label_->setAlignment(design.multiline || design.labelAbove ? Qt::AlignLeft | Qt::AlignTop
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (design.pickList) {
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // No inline completion: what the user typed is what the field holds.
    combo_->setCompleter(nullptr);
    combo_->addItems(design.entries);
    combo_->setCurrentIndex(-1);
    combo_->clearEditText();
    setValidator(combo_->lineEdit(), combo_);
    connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { emit edited(text); });
    connect(combo_, &QComboBox::activated, this, [this](int index) {
      // An entry shown with its name sets the entry alone.
      const QVariant entry = combo_->itemData(index);
      if (entry.isValid()) combo_->setEditText(entry.toString());
      emit edited(combo_->currentText());
    });
  } else if (design.multiline) {
    lines_ = new RuledTextEdit(
        [this](QString* inserted, QString* reason) {
          // The rest of the text stays: only the selection is replaced.
          const QTextCursor cursor = lines_->textCursor();
          const QString text = lines_->toPlainText();
          const QString before = text.left(cursor.selectionStart());
          const QString after = text.mid(cursor.selectionEnd());
          *inserted = rule_.typeable(before, *inserted, after, reason);
          return reason->isEmpty();
        },
        [this](const QString& reason) { refused(reason); }, this);
    connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
      if (!showing_) emit edited(lines_->toPlainText());
    });
  } else {
    line_ = new QLineEdit(this);
    line_->setFrame(false);
    setValidator(line_, line_);
    connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) { emit edited(text); });
  }
  if (lines_) {
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->document()->setDocumentMargin(kTextMargin);
  }
  setEditable(!design.readOnly);
  layOut(1.0);
}

// Recomputes everything from the design's rectangle rather than from the current size, so repeated
// zooming adds up no rounding errors. It also resets the edit area, so a cut made through
// setEditArea() has to be made again afterwards.
void FieldBox::layOut(double zoom) {
  setGeometry(scaledRect(spec_.rect, zoom));
  QRect editArea = rect();
  if (label_) {
    label_->setFont(formFont(spec_.labelFont, zoom));
    // Measured after the zoomed font is set, since the label's height or width follows from it.
    const QFontMetrics metrics(label_->font());
    if (spec_.labelAbove) {
      const int height = metrics.height() + 2;
      label_->setGeometry(0, 0, width(), height);
      editArea.setTop(height);
    } else {
      const int labelWidth = spec_.labelWidth >= 0 ? scaledLength(spec_.labelWidth, zoom)
                                                   : metrics.horizontalAdvance(spec_.label) + scaledLength(4, zoom);
      label_->setGeometry(0, 0, labelWidth, height());
      editArea.setLeft(labelWidth);
    }
  }
  editor()->setFont(formFont(spec_.valueFont, zoom));
  setEditArea(editArea);
}

void FieldBox::setEditArea(const QRect& area) {
  editArea_ = area;
  // A drop-down list draws its own frame around the list's button.
  const int border = combo_ ? 0 : kBorder;
  // The editor sits inside the frame's line; otherwise, as a child widget, it would cover what
  // paintEvent() draws.
  editor()->setGeometry(area.adjusted(border, border, -border, -border));
  update();
}

void FieldBox::paintEvent(QPaintEvent*) {
  // The edit area's frame: one thin line, so that the text keeps the room of the box.
  if (!editArea_.isValid() || combo_) return;
  QPainter painter(this);
  painter.setPen(QColor(96, 96, 96));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size, so an
  // area 100 pixels wide is drawn as 99 to stay within it.
  painter.drawRect(editArea_.adjusted(0, 0, -1, -1));
}

QRect FieldBox::labelArea() const { return label_ ? labelTextRect(*label_) : QRect(); }

// The constructor creates exactly one of the three editors, so the last return needs no test.
QWidget* FieldBox::editor() const {
  if (combo_) return combo_;
  if (lines_) return lines_;
  return line_;
}

QString FieldBox::text() const {
  if (combo_) return combo_->currentText();
  if (lines_) return lines_->toPlainText();
  return line_->text();
}

void FieldBox::showText(const QString& text) {
  showing_ = true;
  if (combo_) {
    combo_->setEditText(text);
  } else if (lines_) {
    // Setting the same text again would throw away the cursor position and the undo history.
    if (lines_->toPlainText() != text) lines_->setPlainText(text);
  } else {
    line_->setText(text);
    // Shows the beginning of a text that is longer than the line.
    line_->setCursorPosition(0);
  }
  showing_ = false;
}

// Replaces the line's validator with one that holds the current rule. The owner is the new
// validator's parent and deletes it with itself.
void FieldBox::setValidator(QLineEdit* line, QObject* owner) {
  delete line->validator();
  auto* validator = new EntryValidator(rule_, owner);
  line->setValidator(validator);
  // The rule counts characters itself; Qt's own limit counts UTF-16 units and would
  // cut an emoji in half.
  line->setMaxLength(32767);
  // The earlier connection's lambda holds a pointer to the validator just deleted, so it must go
  // before the new one is connected.
  disconnect(line, &QLineEdit::inputRejected, this, nullptr);
  connect(line, &QLineEdit::inputRejected, this, [this, validator] {
    refused(validator->lastRefusal().isEmpty() ? spec_.name + " refuses that character" : validator->lastRefusal());
  });
}

// Works all or nothing: the rule runs on a copy, and a refusal returns before the editor is
// touched.
bool FieldBox::setText(const QString& text, QString* reason) {
  QString value = text;
  if (!rule_.check(&value, reason)) return false;
  showText(value);
  emit edited(value);
  return true;
}

bool FieldBox::typeText(const QString& text, QString* reason) {
  if (!isEditable()) {
    if (reason) *reason = spec_.name + " is display only";
    return false;
  }
  QString firstReason;
  // Nothing stands before or after, so the old content is replaced. What fits is shown and
  // announced even when the result is false: with a limit of 3 and no picture, "12345" leaves
  // "123".
  const QString held = rule_.typeable(QString(), text, QString(), &firstReason);
  showText(held);
  emit edited(held);
  if (!firstReason.isEmpty()) {
    if (reason) *reason = firstReason;
    return false;
  }
  return true;
}

void FieldBox::setMaxChars(int count) {
  // Set before the validators are rebuilt, because they copy the rule. The several-lines area
  // reads rule_ at each insertion and needs nothing more.
  rule_.setMaxChars(count);
  if (line_) setValidator(line_, line_);
  if (combo_) setValidator(combo_->lineEdit(), combo_);
}

void FieldBox::setEditable(bool editable) {
  // A field designed read-only stays so, whatever the caller asks.
  const bool on = editable && !spec_.readOnly;
  if (line_) line_->setReadOnly(!on);
  if (lines_) lines_->setReadOnly(!on);
  if (combo_) {
    combo_->lineEdit()->setReadOnly(!on);
    // A read-only line edit would still let the user choose an entry, so the whole list is
    // disabled; isEditable() reads this state.
    combo_->setEnabled(on);
  }
}

bool FieldBox::isEditable() const {
  if (line_) return !line_->isReadOnly();
  if (lines_) return !lines_->isReadOnly();
  return combo_->isEnabled();
}

void FieldBox::setEntries(const QStringList& entries, const QStringList& names) {
  if (!combo_) return;
  const QString current = combo_->currentText();
  showing_ = true;
  combo_->clear();
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString name = names.value(i);
    if (name.isEmpty())
      combo_->addItem(entries[i]);
    else
      combo_->addItem(QStringLiteral("%1  %2").arg(entries[i], name), entries[i]);
  }
  // The open list is as wide as its entries with their names, however narrow the box.
  QAbstractItemView* list = combo_->view();
  list->setMinimumWidth(names.isEmpty() ? 0
                                        : list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  combo_->setCurrentIndex(-1);
  combo_->setEditText(current);
  showing_ = false;
}

QStringList FieldBox::entries() const {
  QStringList list;
  if (!combo_) return list;
  for (int i = 0; i < combo_->count(); ++i) {
    const QVariant entry = combo_->itemData(i);
    list.append(entry.isValid() ? entry.toString() : combo_->itemText(i));
  }
  return list;
}

void FieldBox::refused(const QString& reason) {
  // Without a form host the reason is dropped; the refusal itself stands.
  if (FormHost* host = formHost()) host->hint(reason);
}

}  // namespace host
