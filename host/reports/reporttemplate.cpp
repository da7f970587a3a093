#include "host/reports/reporttemplate.h"

#include <QRegularExpression>

#include "host/store/recordrules.h"
#include "host/tables/tcursor.h"

namespace host {

namespace {

// The multiline option lets ^ match at the start of each line, not just of the text. The name runs
// to the next blank, so "<!-- table: :PRIV:OneRecrd.DB -->" yields ":PRIV:OneRecrd.DB".
const QRegularExpression& tableLine() {
  static const QRegularExpression re(QStringLiteral("^\\s*(?:<!--\\s*)?table:\\s*(\\S+)"),
                                     QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& recordStart() {
  static const QRegularExpression re(QStringLiteral("<!--\\s*record\\s*-->"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& recordEnd() {
  static const QRegularExpression re(QStringLiteral("<!--\\s*end\\s+record\\s*-->"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The lazy match ends a comment at its own "-->"; a greedy one would swallow everything up to the
// last comment in the text. The dot also matches line breaks, so comments over several lines go
// too.
const QRegularExpression& comment() {
  static const QRegularExpression re(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
  return re;
}

const QRegularExpression& placeholder() {
  static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\}\\}"));
  return re;
}

QString withoutComments(QString text) { return text.remove(comment()); }

QString htmlValue(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::QString) {
    // Escaping comes before the breaks are put in, or the <br> tags would be escaped themselves.
    // "\r\n" is replaced before the single "\n", so that such a pair gives one break and leaves no
    // "\r" behind.
    QString text = value.toString().toHtmlEscaped();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    text.replace(QChar('\n'), QStringLiteral("<br>"));
    return text;
  }
  return value.toString().toHtmlEscaped();
}

const ReportValue* findValue(const QList<ReportValue>& values, const QString& name) {
  for (const ReportValue& value : values)
    if (value.name.compare(name, Qt::CaseInsensitive) == 0) return &value;
  return nullptr;
}

// Replaces each placeholder of part by its value, or the cursor's current value of
// that field.
QString substitute(const QString& part, const tCursor& cursor, const QList<ReportValue>& values) {
  QString out;
  qsizetype from = 0;
  auto it = placeholder().globalMatch(part);
  while (it.hasNext()) {
    const auto match = it.next();
    out += part.mid(from, match.capturedStart() - from);
    const QString field = match.captured(1);
    if (const ReportValue* given = findValue(values, field)) {
      // A value's spaces stay as given ("DC  Dow Corning" keeps its two).
      out += htmlValue(given->text).replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
      from = match.capturedEnd();
      continue;
    }
    const QVariant value = cursor.fieldValue(field);
    // A part of the document's date stored as 0 was not given: blank, as the form shows
    // it, so that "0/0/1993" never prints as a date.
    const bool notGiven = !value.isNull() && value.toInt() == 0 &&
                          isDocumentDatePart(cursor.structure(), cursor.structure().fieldIndex(field));
    out += notGiven ? QString() : htmlValue(value);
    from = match.capturedEnd();
  }
  out += part.mid(from);
  return out;
}

}  // namespace

bool ReportTemplate::parse(const QString& text) {
  error_ = Status::ok();
  const auto table = tableLine().match(text);
  if (!table.hasMatch()) {
    error_ =
        Status(StatusCode::Syntax, QStringLiteral("the report names no table (a line \"table: NAME\" is missing)"));
    return false;
  }
  tableName_ = table.captured(1);

  // The markers are comments themselves, so they are looked for before withoutComments takes the
  // comments out.
  const auto start = recordStart().match(text);
  const auto end = recordEnd().match(text);
  if (start.hasMatch() != end.hasMatch() || (start.hasMatch() && end.capturedStart() < start.capturedEnd())) {
    error_ = Status(StatusCode::Syntax,
                    QStringLiteral("the report's <!-- record --> and <!-- end record --> markers do not pair up"));
    return false;
  }
  if (start.hasMatch()) {
    head_ = withoutComments(text.left(start.capturedStart()));
    record_ = withoutComments(text.mid(start.capturedEnd(), end.capturedStart() - start.capturedEnd()));
    tail_ = withoutComments(text.mid(end.capturedEnd()));
  } else {
    // Clears what an earlier parse may have left, since without markers the whole text is the
    // repeated part.
    head_.clear();
    record_ = withoutComments(text);
    tail_.clear();
  }
  return true;
}

bool ReportTemplate::render(tCursor& cursor, QString* html, const QList<ReportValue>& values) {
  error_ = Status::ok();
  // Every placeholder must name a field, so a misspelt one is found before anything prints.
  for (const QString* part : {&head_, &record_, &tail_}) {
    auto it = placeholder().globalMatch(*part);
    while (it.hasNext()) {
      const QString field = it.next().captured(1);
      if (!findValue(values, field) && cursor.structure().fieldIndex(field) < 0) {
        error_ = Status(StatusCode::NotFound,
                        QStringLiteral("the report shows {{%1}}, but %2 has no field %1").arg(field, tableName_));
        return false;
      }
    }
  }
  if (!cursor.home()) {
    // Only an empty table is "no record"; a table that cannot be read says why.
    error_ =
        cursor.lastError().code() == StatusCode::NotFound
            ? Status(StatusCode::NotFound, QStringLiteral("%1 holds no record to print").arg(tableName_))
            : Status(StatusCode::Io, QStringLiteral("%1 could not be read: %2").arg(tableName_, cursor.errorText()));
    return false;
  }
  QString out = substitute(head_, cursor, values);
  const QString tail = substitute(tail_, cursor, values);
  bool first = true;
  const bool scanned = cursor.scan([&] {
    if (!first) out += QStringLiteral("<div style=\"page-break-before: always\">");
    out += substitute(record_, cursor, values);
    if (!first) out += QStringLiteral("</div>");
    first = false;
    return true;
  });
  if (!scanned) {
    error_ = Status(StatusCode::Io, QStringLiteral("%1 could not be read: %2").arg(tableName_, cursor.errorText()));
    return false;
  }
  *html = out + tail;
  return true;
}

}  // namespace host
