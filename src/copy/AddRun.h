// The Add New Filing run of the volume window's Go. It goes over no volumes and needs none
// marked: its preparation is the whole run. The shell sets it up (the filing window with the add
// layout, the TO store opened or chosen), the filing window reads the filing into the TO store,
// and the shell finishes it (the filing window released, GoOnStart cleared, the TO store's volumes
// listed as they now are). The preparation then answers no, so the volume window's loop and
// finish do nothing more.
#pragma once

#include "copy/Fromcode.h"

namespace korva {

class AddFilingRun : public TModeRun {
 public:
  // Runs the whole filing import through the window's shell (TMainWindow::RunAddFiling) and
  // answers false.
  bool Prepare(TFromDisplay& window) override;
  VolumeOutcome PerVolume(TFromDisplay& window, int i) override { return VolumeOutcome::Stop; }
  void Finish(TFromDisplay& window) override {}
  bool ShowsEnough() const override { return false; }
  bool LoopsOverVolumes() const override { return false; }
  bool NeedsNoSelection() const override { return true; }
};

}  // namespace korva
