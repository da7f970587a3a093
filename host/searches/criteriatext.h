#pragma once
// FINDER's criteria as one line of text, as the search log and saved searches keep
// them: each field that was not blank, in the form's order, as NAME="TEXT" with a
// double quote inside TEXT doubled, separated by a blank:
//   Manuf1="BM" CourtName="COURT" DocumentTitle="MOTION ""IN LIMINE"""
// The line reads back to exactly the pairs it was made from.

#include <QList>
#include <QPair>
#include <QString>

namespace host {

using CriteriaPairs = QList<QPair<QString, QString>>;  // field name, text typed

QString criteriaText(const CriteriaPairs& criteria);
// False, with *error saying where, for a line that criteriaText did not make.
bool readCriteriaText(const QString& text, CriteriaPairs* criteria, QString* error);

}  // namespace host
