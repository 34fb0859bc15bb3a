/*
 * Starts with both bounds open and hands them to the criteria together; if they are refused, the
 * user gets a message.
 */
#include "selection/Selsheet.h"

#include "desk/SelectionCriteria.h"
#include "platform/Prompter.h"

namespace korva {

TPickSheetno::TPickSheetno(SelectionCriteria& criteria, Prompter& prompter)
    : criteria_(criteria), prompter_(prompter), from_(kOpenFromSheet), to_(kOpenToSheet) {}

bool TPickSheetno::TransferData() {
  if (criteria_.SetSheetRange(from_, to_)) return true;
  prompter_.Message(kCantUse);
  return false;
}

}  // namespace korva
