/*
 * Sets the page's size and colour when the form is made, and its title when it opens.
 */
#include "shell/blankform.h"

namespace shell {

BlankForm::BlankForm() : host::Form(QStringLiteral("Blank.FDL")) {
  setPage(host::inchesSize(6.67, 4.11), QColor(192, 192, 192));
}

void BlankForm::open(const host::Event&) { setTitle(QStringLiteral("Quennet - Search Engine")); }

}  // namespace shell
