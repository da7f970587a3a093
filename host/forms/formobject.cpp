#include "host/forms/formobject.h"

#include <QAbstractButton>
#include <QLabel>

#include "host/forms/datasource.h"
#include "host/forms/fieldbox.h"
#include "host/forms/tableframemodel.h"

namespace host {

FormObject::FormObject(QWidget* widget) : widget_(widget) {}

QString FormObject::name() const { return widget_ ? widget_->objectName() : QString(); }

QVariant FormObject::value() const {
  if (!widget_) return {};
  if (auto* box = qobject_cast<FieldBox*>(widget_.data())) {
    const QString text = box->text();
    if (text.isEmpty()) return {};
    // Computed and numeric fields read as numbers, the way a handler adds to them.
    if (box->design().computed != FieldSpec::Computed::None || box->isNumeric()) {
      bool ok = false;
      // Text that is no whole number stays text: "007" is read as 7, while "12.5" comes back as a
      // string.
      const qint64 number = text.trimmed().toLongLong(&ok);
      if (ok) return number;
    }
    return text;
  }
  if (auto* label = qobject_cast<QLabel*>(widget_.data())) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget_.data())) return button->text();
  return {};
}

bool FormObject::setValue(const QVariant& value) {
  error_.clear();
  if (!widget_) {
    error_ = QStringLiteral("no such object");
    return false;
  }
  const QString text = displayText(value);
  if (auto* box = qobject_cast<FieldBox*>(widget_.data())) {
    // showMasterRecord fills record numbers and counts itself, so a value set here would not last.
    if (box->design().computed != FieldSpec::Computed::None) {
      error_ = QStringLiteral("%1 is computed by the form").arg(box->objectName());
      return false;
    }
    return box->setText(text, &error_);
  }
  if (auto* label = qobject_cast<QLabel*>(widget_.data())) {
    label->setText(text);
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget_.data())) {
    button->setText(text);
    return true;
  }
  error_ = QStringLiteral("%1 holds no value").arg(widget_->objectName());
  return false;
}

bool FormObject::setDataSource(const QString& source) {
  error_.clear();
  auto* box = qobject_cast<FieldBox*>(widget_.data());
  if (!box || !box->design().pickList) {
    error_ = QStringLiteral("%1 is not a pick list").arg(name());
    return false;
  }
  QString table;
  QString field;
  if (!parseDataSource(source, &table, &field)) {
    error_ = QStringLiteral("\"%1\" is not a data source of the form [Table.Field]").arg(source);
    return false;
  }
  box->setDataSource(source);
  // A missing or empty table leaves the list empty; that is not a failure here.
  QStringList names;
  const QStringList entries = readColumnWithNames(table, field, box->design().pickNameField, &names);
  box->setEntries(entries, box->design().pickNameField.isEmpty() ? QStringList() : names);
  return true;
}

bool FormObject::setToolTip(const QString& text) {
  if (!widget_) return false;
  widget_->setToolTip(text);
  return true;
}

QStringList FormObject::entries() const {
  auto* box = qobject_cast<FieldBox*>(widget_.data());
  return box ? box->entries() : QStringList();
}

QWidget* FormObject::editor() const {
  auto* box = qobject_cast<FieldBox*>(widget_.data());
  return box ? box->editor() : widget_.data();
}

}  // namespace host
