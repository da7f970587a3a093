/*
 * Turns each message call into one flushed line on the stream and answers questions without
 * waiting. Message texts pass through transcriptText first, so that a line break in one cannot
 * split its line.
 */
#include "app/printingsink.h"

QString transcriptText(const QString& text) {
  QString shown = text;
  // The pair goes first: replacing the lone line feed before it would leave the carriage return
  // behind in the text.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
  shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return shown;
}

void PrintingSink::line(const QString& text) {
  out_ << text << '\n';
  out_.flush();
}

void PrintingSink::info(const QString& title, const QString& text) {
  if (title == QLatin1String("ERROR")) ++errorBoxes_;
  line(QStringLiteral("box %1: %2").arg(title, transcriptText(text)));
}

void PrintingSink::status(const QString& text) {
  line(text.isEmpty() ? QStringLiteral("status") : QStringLiteral("status ") + transcriptText(text));
}

void PrintingSink::printed(const QString& report, const QString& output) {
  line(QStringLiteral("print %1 -> %2").arg(report, output));
}

QString PrintingSink::ask(const QString& title, const QString& text, const QStringList& buttons,
                          const QString& defaultButton) {
  QString chosen = defaultButton;
  if (!answer_.isEmpty()) {
    const QString matched = host::matchButton(buttons, answer_);
    if (!matched.isEmpty()) {
      chosen = matched;
    } else if (answerRefused_) {
      answerRefused_(QStringLiteral("the question \"%1\" has no button %2 (it has %3)")
                         .arg(title, answer_, buttons.join(QLatin1String(", "))));
    }
    // Cleared whether or not it matched a button, so that an answer cannot carry over to a later
    // question.
    answer_.clear();
  }
  line(QStringLiteral("ask %1: %2 -> %3").arg(title, transcriptText(text), chosen));
  return chosen;
}
