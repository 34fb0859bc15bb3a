// korvatool verbs on a whole store: volumes (the volume list) and check (the integrity check).
#include <string>

#include "desk/AppContext.h"
#include "store/Cluster.h"
#include "store/StoreCheck.h"
#include "tool/StoreArg.h"
#include "tool/Verb.h"

namespace korva::tool {

namespace {

int RunVolumes(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  // Declared before store, so it is destroyed after it: the store is built on this environment's
  // context. Its destructor adds the failures the prompter counted to vc, so vc.failuresReported
  // is complete only once the verb has returned.
  VerbEnvironment env(vc);
  // Must be set before OpenStoreArg, which hands the flag to the store ahead of reading the volume
  // list.
  env.Context().shell.GuruMode = args.Has("guru");
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;
  for (const auto& item : store->VolumeList().Items()) PrintLine(vc, item.line, raw);
  return kExitDone;
}

int RunCheck(const Args& args, VerbContext& vc) {
  const std::string& arg = StoreOperand(args);
  const bool raw = args.Has("raw");
  VerbEnvironment env(vc);
  // The guru form of the lines carries the company code, which tells volumes apart.
  env.Context().shell.GuruMode = true;
  auto store = OpenStoreArg(env, arg, vc);
  if (!store) return kExitCannotOpen;
  StoreCheckResult result = CheckStore(*store);
  // Faults are the result of this verb and go to standard output; they do not raise
  // vc.failuresReported, so the exit code for them comes from the return below.
  for (const auto& fault : result.faults) PrintLine(vc, FaultLine(fault), raw);
  const std::string counts = std::to_string(result.volumes) + " volumes, " +
                             std::to_string(result.sheets) + " sheets, " +
                             std::to_string(result.records) + " chain records";
  if (!result.Sound()) {
    // Only the word "fault" is inflected: one fault gives "1 fault found in 1 volumes, 3 sheets, 7
    // chain records".
    vc.out << result.faults.size() << (result.faults.size() == 1 ? " fault" : " faults")
           << " found in " << counts << "\n";
    return kExitFindings;
  }
  // The chunk count is added for a compressed store only, as in "No damage found: 1 volumes, 3
  // sheets, 7 chain records, 1 chunks checked".
  vc.out << "No damage found: " << counts
         << (store->Compressed() ? ", " + std::to_string(result.chunks) + " chunks" : std::string())
         << " checked\n";
  // FinalExitCode still turns this 0 into 1 if the engine reported a failure during the check.
  return kExitDone;
}

}  // namespace

KORVA_VERB({"volumes",
            "volumes STORE [--guru] [--raw]",
            "the volume list lines of the store, one per line, as the volume window lists them",
            {{"guru", false, false, "the guru form: each line ends with \"; \" and the company code"},
             kRawOption},
            RunVolumes});

KORVA_VERB({"check",
            "check STORE [--raw]",
            "integrity check of the whole store: prints each fault (volume line, HDR record, what "
            "is wrong); exit 1 if any",
            {kRawOption},
            RunCheck});

}  // namespace korva::tool
