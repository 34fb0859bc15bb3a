#include "copy/AddRun.h"


namespace korva {

bool AddFilingRun::Prepare(TFromDisplay& window) {
  window.Shell().RunAddFiling();
  return false;
}

}  // namespace korva
