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
// The statement is written in the store's dialect and reads table k of `inputs` as
// dialect.recordsOf(schema); the store makes the inputs reachable under those names.

#include <QList>
#include <QString>
#include <QVariantList>

#include "host/qbe/internal/qbeparser.h"
#include "host/status.h"
#include "host/store/sqldialect.h"
#include "host/store/store.h"
#include "host/store/tablestructure.h"

namespace host::qbe {

struct QbeInput {
  QString schema;  // the name the statement reads the table under (SqlDialect::recordsOf)
  TableStructure structure;
};

// The answer's structure holds the checked fields.
using QbeStatement = QueryStatement;

// imageInputs[i] is the index in inputs of the table that image i names. False with
// NotFound (a field the table lacks), Syntax (nothing checked, groups that check
// different fields) or InvalidValue (a criterion that does not fit its field, an
// example element tying text to a number); the message names line and field.
bool translateQuery(const QbeQuery& query, const QList<int>& imageInputs, const QList<QbeInput>& inputs,
                    const SqlDialect& dialect, QbeStatement* out, Status* error);

}  // namespace host::qbe
