// korvatool repair: mends what a writer stopped midway left in a store (store/StoreRepair.h),
// prints each change, then checks the store.
#include <string>

#include "desk/AppContext.h"
#include "platform/Errors.h"
#include "platform/StoreLock.h"
#include "store/Cluster.h"
#include "store/StoreCheck.h"
#include "store/StoreRepair.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

int RunRepair(const Args& args, VerbContext& vc) {
  if (args.positional.size() != 1) throw UsageError("expects one STORE");
  const std::string& arg = args.positional[0];
  const bool raw = args.Has("raw");
  // The damage the store's readers meet on the way is what the repair is for: it does not raise
  // the exit code; the check after the repair decides it.
  VerbEnvironment env(vc.err);
  // The guru form of the lines carries the company code, which tells volumes apart.
  env.Context().shell.GuruMode = true;
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;

  // Every write of the repair happens inside RepairStore, under the store's writer lock, on the
  // store as it is read once the lock is held.
  TStoreWriting writing;
  try {
    writing.Begin(*store);
  } catch (const EStoreBusy& e) {
    vc.err << "korvatool repair: " << OutputText(e.what(), raw) << "\n";
    return kExitBusy;
  } catch (const EInOutError& e) {
    vc.err << "korvatool repair: " << OutputText(e.what(), raw) << "\n";
    return kExitCannotOpen;
  }
  if (!store->ReadVolumeList()) return kExitCannotOpen;
  const StoreRepairResult repaired = RepairStore(*store);
  writing.Commit();
  for (const auto& line : repaired.changes) PrintLine(vc, line, raw);
  if (!repaired.failure.empty()) {
    vc.err << "korvatool repair: " << OutputText(repaired.failure, raw) << "\n";
    return kExitFindings;
  }

  auto again = OpenStoreArg(env, arg, vc);
  if (!again) return kExitCannotOpen;
  const StoreCheckResult check = CheckStore(*again);
  const std::string made = std::to_string(repaired.changes.size()) +
                           (repaired.changes.size() == 1 ? " change" : " changes");
  if (!check.Sound()) {
    for (const auto& fault : check.faults) PrintLine(vc, "not mended: " + FaultLine(fault), raw);
    vc.out << made << "; " << check.faults.size()
           << (check.faults.size() == 1 ? " fault remains" : " faults remain") << "\n";
    return kExitFindings;
  }
  vc.out << made << "; no damage found\n";
  return kExitDone;
}

}  // namespace

KORVA_VERB({"repair",
            "repair STORE [--raw]",
            "mends what a crash, a kill or a full disk left in the store: removes a temporary "
            "PRIME file and bytes cut short at the ends of the DBF and HDR files, gives back the "
            "end record of a chain whose continuation runs off the HDR file or into a volume "
            "record (or appends one where a chain runs to the end of the file), and sets each "
            "SheetCount to the sheets of its chain not marked Deleted; prints one line per "
            "change and each fault it could not mend; leaves what it cannot prove wrong; exit 0 "
            "when the store is sound afterwards, 1 when damage remains",
            {kRawOption},
            RunRepair});

}  // namespace korva::tool
