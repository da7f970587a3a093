#include "app/searchlists.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

QTableWidget* makeSearchTable(QWidget* parent, const QString& objectName, const QStringList& headers) {
  auto* table = new QTableWidget(0, int(headers.size()), parent);
  table->setObjectName(objectName);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setWordWrap(false);
  return table;
}

void fillSearchTable(QTableWidget* table, const QList<QStringList>& rows, int keep) {
  table->setRowCount(int(rows.size()));
  for (int row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < rows[row].size(); ++column) {
      auto* item = new QTableWidgetItem(rows[row][column]);
      item->setToolTip(rows[row][column]);
      table->setItem(row, column, item);
    }
  }
  table->resizeColumnsToContents();
  if (!rows.isEmpty()) table->selectRow(keep >= 0 && keep < rows.size() ? keep : 0);
}

int selectedRow(const QTableWidget* table) {
  const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

QPushButton* addSearchButton(QHBoxLayout* row, const QString& objectName, const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  row->addWidget(button);
  return button;
}

QString localTimeText(const QString& utc) {
  const QDateTime time = QDateTime::fromString(utc, Qt::ISODate);
  return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : utc;
}

QString searchKindText(host::SearchKind kind) {
  return kind == host::SearchKind::Criteria ? QStringLiteral("FINDER criteria") : QStringLiteral("Find Anywhere");
}
