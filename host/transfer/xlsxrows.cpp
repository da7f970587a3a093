#include "host/transfer/xlsxrows.h"

#include <QStringEncoder>

namespace host {

// Encodes straight into the block's buffer: no byte array per value.
void XlsxRows::addText(int column, QStringView value) {
  if (value.isEmpty()) return;
  QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
  const qsizetype offset = text_.size();
  text_.resize(offset + encoder.requiredSpace(value.size()) + 1);
  char* end = encoder.appendToBuffer(text_.data() + offset, value);
  *end++ = '\0';
  text_.resize(end - text_.constData());
  cells_.push_back({rows_, column, true, 0, offset});
}

}  // namespace host
