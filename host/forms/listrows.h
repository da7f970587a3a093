#pragma once
// What the list windows beside a form (Show as List's, Find Anywhere's) share: the
// table's look (whole rows selected, read only, one line a row, a header that sorts),
// Enter or Return on the current row doing what a double click on it does, and a list
// that moved its form to a row bringing the form in front of itself.

#include <functional>

class QTableView;

namespace host {

class Form;

// Rows of one height, and no row header: a million rows cost the view nothing.
void setUpListTable(QTableView* table);
// Enter or Return on the table's current row calls activate with that row.
void activateRowsOnEnter(QTableView* table, std::function<void(int row)> activate);
// Brings the form forward in the host and its window in front of the list.
void bringFormInFront(Form& form);

}  // namespace host
