/*
 * Replaces the type selection in the criteria with the ticked types.
 */
#include "selection/Settypes.h"

#include "desk/SelectionCriteria.h"
#include "store/Codes.h"

namespace korva {

const std::string& TbyTypeDlg::BoxCaption(int type) { return SheetTypeName(type); }

bool TbyTypeDlg::TransferData() {
  criteria_.TypeSelectionActive = true;
  // Earlier types must go first, as the loop only adds bits 1 to 10.
  criteria_.SheetTypeSet.reset();
  for (int type = 1; type <= kTypeCount; ++type)
    if (Checked(type)) criteria_.SheetTypeSet.set(static_cast<size_t>(type));
  return true;
}

}  // namespace korva
