#pragma once
// Turns parsed table images into one SELECT with bound parameters, once the
// structures of the tables they name are known. Internal to host/qbe.
//
// Meaning of the images:
//   - Each row of each image stands for one record of its table. Rows tied by
//     example elements (directly or through other rows) form one group; a group is
//     one join, its records tied by equal values of the fields that share an
//     example element (numbers compare as numbers, text ignoring case).
//   - Within a row, every criterion must hold (AND).
//   - A group's answer is its checked fields; groups that are not tied (several
//     rows of one image, say) are alternatives: their answers are joined (UNION),
//     so each must check the same fields.
//   - The answer holds each distinct combination once, ordered by its fields in
//     their order. A field checked under the same name in two tables appears as
//     NAME and NAME_1.
// The statement reads table k of `inputs` as "<schema>".records; the caller attaches
// the files under those schema names.

#include <QList>
#include <QString>
#include <QVariantList>

#include "host/qbe/internal/qbeparser.h"
#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host::qbe {

struct QbeInput {
  QString schema;  // SQL schema name the table file is attached under
  TableStructure structure;
};

struct QbeStatement {
  QString sql;              // SELECT ... ORDER BY ...
  QVariantList parameters;  // bound in order
  TableStructure answer;    // the checked fields; KeyKind::None
};

// imageInputs[i] is the index in inputs of the table that image i names. False with
// NotFound (a field the table lacks), Syntax (nothing checked, groups that check
// different fields) or InvalidValue (a criterion that does not fit its field, an
// example element tying text to a number); the message names line and field.
bool translateQuery(const QbeQuery& query, const QList<int>& imageInputs, const QList<QbeInput>& inputs,
                    QbeStatement* out, Status* error);

}  // namespace host::qbe
