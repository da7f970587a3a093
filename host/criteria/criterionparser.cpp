/*
 * Reads criterion text in one pass, character by character, into alternatives of conditions.
 * parseCriterion gathers quoted and unquoted stretches as segments; at each separator and at the
 * end, makeCondition trims them and turns them into pieces. Dots get their meaning only in that
 * second step, because a run reads differently at the edge of a condition than inside it. Quoted
 * text skips the dot reading altogether.
 */
#include "host/criteria/criterionparser.h"

namespace host::qbe {

bool CriterionCondition::isPattern() const {
  for (const CriterionPiece& piece : pieces) {
    if (piece.any) return true;
  }
  return false;
}

// A ".." piece has no text and would vanish here: "a..b" would give "ab". Test blank and
// isPattern() first.
QString CriterionCondition::literal() const {
  QString text;
  for (const CriterionPiece& piece : pieces) text += piece.text;
  return text;
}

namespace {

// A stretch of a condition as typed: quoted text is literal as a whole; unquoted
// text still holds its dots.
struct Segment {
  bool quoted = false;
  QString text;
};

// Merges with a text piece before it, so the "." left from "...5" and the "5" become one piece,
// ".5".
void appendText(QList<CriterionPiece>* pieces, const QString& text) {
  if (text.isEmpty()) return;
  if (!pieces->isEmpty() && !pieces->last().any) {
    pieces->last().text += text;
  } else {
    pieces->append({false, text});
  }
}

void appendAny(QList<CriterionPiece>* pieces) {
  if (!pieces->isEmpty() && pieces->last().any) return;  // "...." is ".." twice: the same
  pieces->append({true, QString()});
}

// A run of `count` dots (count >= 2); see the header for why the edges differ.
void appendDots(QList<CriterionPiece>* pieces, qsizetype count, bool startsCondition, bool endsCondition) {
  // Dots alone: 2 give any run, 3 give any run then ".", and 5 give any run, "." and any run.
  if (startsCondition && endsCondition) {
    appendAny(pieces);
    if (count == 3) appendText(pieces, QStringLiteral("."));
    if (count >= 4) {
      appendText(pieces, QString(count - 4, QLatin1Char('.')));
      // Appended directly: with exactly 4 dots no text stands between the two marks, and appendAny
      // would drop this one.
      pieces->append({true, QString()});
    }
  } else if (startsCondition) {
    appendAny(pieces);
    appendText(pieces, QString(count - 2, QLatin1Char('.')));
  } else if (endsCondition) {
    appendText(pieces, QString(count - 2, QLatin1Char('.')));
    appendAny(pieces);
  } else {
    appendAny(pieces);
    // Inside a condition pairs collapse into one mark and an odd dot goes to the text after it:
    // "a...b" is "a", any run, ".b".
    if (count % 2 == 1) appendText(pieces, QStringLiteral("."));
  }
}

void appendUnquoted(QList<CriterionPiece>* pieces, const QString& text, bool firstSegment, bool lastSegment) {
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != QLatin1Char('.')) {
      qsizetype end = i;
      while (end < text.size() && text[end] != QLatin1Char('.')) ++end;
      appendText(pieces, text.mid(i, end - i));
      i = end;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && text[end] == QLatin1Char('.')) ++end;
    const qsizetype count = end - i;
    if (count == 1) {
      appendText(pieces, QStringLiteral("."));
    } else {
      // A run counts as an edge only in the outermost segment; dots that touch a quoted piece on
      // the inner side are not at an edge.
      appendDots(pieces, count, firstSegment && i == 0, lastSegment && end == text.size());
    }
    i = end;
  }
}

// Turns the segments of one condition into a condition; false when nothing is left.
bool makeCondition(QList<Segment> segments, CriterionCondition* out) {
  // Blanks at the edges do not count, unless quoted.
  while (!segments.isEmpty() && !segments.first().quoted) {
    // A segment that trims to nothing is dropped and the next one is tried; a quoted segment ends
    // the loop, so its own blanks stay.
    segments.first().text = segments.first().text.trimmed();
    if (!segments.first().text.isEmpty()) break;
    segments.removeFirst();
  }
  while (!segments.isEmpty() && !segments.last().quoted) {
    segments.last().text = segments.last().text.trimmed();
    if (!segments.last().text.isEmpty()) break;
    segments.removeLast();
  }
  if (segments.isEmpty()) return false;

  CriterionCondition condition;
  // Only the bare word counts; "blank" in quotes is a segment marked quoted and stays ordinary
  // text.
  if (segments.size() == 1 && !segments.first().quoted &&
      segments.first().text.compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0) {
    condition.blank = true;
    *out = condition;
    return true;
  }
  for (qsizetype i = 0; i < segments.size(); ++i) {
    if (segments[i].quoted) {
      appendText(&condition.pieces, segments[i].text);
    } else {
      appendUnquoted(&condition.pieces, segments[i].text, i == 0, i == segments.size() - 1);
    }
  }
  // Only empty quotes (""): an empty value, which is a blank field.
  if (condition.pieces.isEmpty()) condition.blank = true;
  *out = condition;
  return true;
}

}  // namespace

// The caller must pass a position inside the text, since text[at] is read before any length check.
bool isOrSeparator(const QString& text, qsizetype at) {
  return text[at] == QLatin1Char(' ') && at + 3 < text.size() && text[at + 3] == QLatin1Char(' ') &&
         QStringView(text).mid(at + 1, 2).compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0;
}

bool parseCriterion(const QString& text, ParsedCriterion* out, Status* error) {
  ParsedCriterion result;
  // Text of blanks alone gives no alternatives, so no condition; a pair of quotes with nothing
  // between them gives one blank condition instead.
  if (text.trimmed().isEmpty()) {
    *out = result;
    return true;
  }
  const auto fail = [&](const QString& reason) {
    if (error) *error = {StatusCode::Syntax, QStringLiteral("Criterion \"%1\": %2").arg(text, reason)};
    return false;
  };

  CriterionConjunction conjunction;
  QList<Segment> segments;
  bool inQuote = false;
  // The conjunction is not cleared here, so conditions parted by ", " collect in it until an " OR
  // " or the end of the text closes the alternative.
  const auto finishCondition = [&]() {
    CriterionCondition condition;
    if (!makeCondition(segments, &condition)) return false;
    conjunction << condition;
    segments.clear();
    return true;
  };
  const auto appendChar = [&](QChar c, bool quoted) {
    if (segments.isEmpty() || segments.last().quoted != quoted) segments.append({quoted, QString()});
    segments.last().text += c;
  };

  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuote) {
      if (c != QLatin1Char('"')) {
        appendChar(c, true);
      } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        appendChar(c, true);
        ++i;
      } else {
        inQuote = false;
      }
    } else if (c == QLatin1Char('"')) {
      inQuote = true;
      segments.append({true, QString()});  // a segment even for "" (an empty value)
    } else if (c == QLatin1Char(',') && i + 1 < text.size() && text[i + 1] == QLatin1Char(' ')) {
      if (!finishCondition()) return fail(QStringLiteral("a condition is missing next to \", \""));
      ++i;
    } else if (isOrSeparator(text, i)) {
      if (!finishCondition()) return fail(QStringLiteral("a condition is missing next to \" OR \""));
      result.alternatives << conjunction;
      conjunction.clear();
      // With the loop's own step this lands on the blank after OR, which may open the next
      // separator. So "a OR OR b" fails for a missing condition rather than reading "OR b" as
      // text.
      i += 2;
    } else {
      appendChar(c, false);
    }
  }
  // Tested before the last condition is finished, because the open quote has already made a
  // segment and would pass as a literal.
  if (inQuote) return fail(QStringLiteral("a double quote is not closed"));
  // No separator follows the last condition, so it is finished here; "a, " fails at this point.
  if (!finishCondition()) return fail(QStringLiteral("a condition is missing at the end"));
  result.alternatives << conjunction;
  *out = result;
  return true;
}

}  // namespace host::qbe
