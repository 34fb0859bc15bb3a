/*
 * Hands the whole run to the desk, then declines the volume loop.
 */
#include "copy/AddRun.h"

#include "desk/Desk.h"

namespace korva {

bool AddFilingRun::Prepare() {
  desk_.RunAddFiling();
  return false;
}

}  // namespace korva
