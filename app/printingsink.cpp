#include "app/printingsink.h"

QString transcriptText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
  shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return shown;
}

void PrintingSink::line(const QString& text) {
  out_ << text << '\n';
  out_.flush();
}

void PrintingSink::info(const QString& title, const QString& text) {
  line(QStringLiteral("box %1: %2").arg(title, transcriptText(text)));
}

void PrintingSink::status(const QString& text) {
  line(text.isEmpty() ? QStringLiteral("status") : QStringLiteral("status ") + transcriptText(text));
}

void PrintingSink::printed(const QString& report, const QString& output) {
  line(QStringLiteral("print %1 -> %2").arg(report, output));
}
