#pragma once
// ImportWords: how an import's messages name the choices a user can make, so that
// each says it in the words of where the import was started: the command line's
// options by default, the import dialog's own labels in the window.

#include <QString>

#include "host/transfer/importdate.h"

namespace host {

struct ImportWords {
  QString mapFile = QStringLiteral("a mapping file (--map)");
  QString skipBad = QStringLiteral("--skip-bad");
  DateOrderWords dateOrder;
};

}  // namespace host
