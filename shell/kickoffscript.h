#pragma once
// KICKOFF: the start-up script. Maximises the host's main window, hides its tool bar
// and opens the main menu "XAV.FDL" without waiting for it; tests nothing, says
// nothing (a menu that cannot be opened simply leaves no form open).

#include "host/forms/formhandle.h"
#include "host/forms/formregistry.h"

namespace shell {

class KickoffScript : public host::Script {
 public:
  void run(const host::Event& event) override;

 private:
  host::Application BigApp;
  host::FormHandle TavoForm;
};

}  // namespace shell
