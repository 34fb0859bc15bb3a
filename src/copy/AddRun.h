// The Add New Filing run of the volume window's Go. It goes over no volumes and needs none
// marked: its preparation is the whole run. The shell sets it up (the filing window with the add
// layout, the TO store opened or chosen), the filing window reads the filing into the TO store,
// and the shell finishes it (the filing window released, GoOnStart cleared, the TO store's volumes
// listed as they now are). The preparation then answers no, so the loop and the finish do
// nothing more.
#pragma once

#include "copy/Runs.h"

namespace korva {

class Desk;

class AddFilingRun : public ModeRun {
 public:
  // REQUIRES: desk outlives the run.
  explicit AddFilingRun(Desk& desk) : desk_(desk) {}
  // Runs the whole filing import through the desk (TMainWindow::RunAddFiling) and answers false.
  bool Prepare() override;
  VolumeStep DoVolume(int, const std::string&, const std::shared_ptr<PrimeObject>&) override {
    return VolumeStep::Stop;
  }
  void Finish() override {}
  bool ShowsEnough() const override { return false; }
  bool LoopsOverVolumes() const override { return false; }
  bool NeedsNoSelection() const override { return true; }

 private:
  Desk& desk_;
};

}  // namespace korva
