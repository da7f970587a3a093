#pragma once
// What the Searches window and the Search Log window share: a read-only table of
// rows, one selected at a time, and a row of buttons under it, each with an object
// name for the driver.

#include <QList>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QWidget;

QTableWidget* makeSearchTable(QWidget* parent, const QString& objectName, const QStringList& headers);
// Replaces the rows; the first row is selected when there is one, else keep stays selected
// when it is still a row.
void fillSearchTable(QTableWidget* table, const QList<QStringList>& rows, int keep = 0);
// The selected row; -1 when none.
int selectedRow(const QTableWidget* table);
QPushButton* addSearchButton(QHBoxLayout* row, const QString& objectName, const QString& text);
#include "host/searches/searchtables.h"

// A kind as the windows show it: "FINDER criteria", "Find Anywhere".
QString searchKindText(host::SearchKind kind);
// A time as the tables keep it (UTC, ISO 8601) in the user's local time.
QString localTimeText(const QString& utc);
