#pragma once
// BLANK ("Blank.FDL"): an empty light-grey page whose one act is to title its own
// window "Quennet - Search Engine" as it opens. The search run opens it behind its
// wait form and closes it at the end.

#include "host/forms/form.h"

namespace shell {

class BlankForm : public host::Form {
  Q_OBJECT
 public:
  BlankForm();
  void open(const host::Event& event) override;
};

}  // namespace shell
