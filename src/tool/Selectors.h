// The sheet selectors on the command line: the options of the verbs that list sheets, set into
// SelectionCriteria exactly as the selector dialogs set it.
//
//   --status NAME,...      by Status: Effective, Proposed (or Pending), Suspended, Superseded,
//                          Rejected, Withdrawn, Deleted
//   --current              by Status, "Current": Suspended, Effective, Proposed
//   --type N,...           by Type: sheet types 1..10
//   --sheets FROM..TO      by SheetNo; an empty side is open ("[..." / "...]")
//   --filed, --updated, --effective, --ordered FROM..TO
//                          by Date, in the short date format; an empty side is open
//   --docket KEY           by Docket (repeatable): a docket key, the docket padded to 20 and its
//                          effective date text
//   --portrait, --landscape   "Other" panel: only that orientation passes
//   --refund yes|no        "Other" panel: only sheets (not) subject to refund pass
//
// The help texts name the boxes and dialogs the desktop shows; a value that cannot be read is a
// usage error naming the option and the value.
#pragma once

#include <vector>

#include "tool/Verb.h"

namespace korva {
struct SelectionCriteria;
class Intl;
}  // namespace korva

namespace korva::tool {

// The option specs above, to append to a verb's options.
std::vector<OptionSpec> SelectorOptions();
// options followed by the selector options.
std::vector<OptionSpec> WithSelectors(std::vector<OptionSpec> options);

// Sets criteria from the selector options in args, each as its dialog's OK would; options that
// are absent leave their fields alone. Dates are read with intl's short date format. Throws
// UsageError for a value the dialog would refuse (with the dialog's message where it has one,
// e.g. "12/40/1995 is not a valid date", "Can't use these values, try again").
void ApplySelectors(const Args& args, SelectionCriteria& criteria, const Intl& intl);

}  // namespace korva::tool
