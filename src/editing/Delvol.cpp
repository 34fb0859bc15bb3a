/*
 * Turns a list of marked indexes into the entries to keep and hands those to the store, which does
 * the rewriting. Asking the user first is a separate call that the deletion does not make itself.
 */
#include "editing/Delvol.h"

#include <algorithm>
#include <set>

#include "platform/Prompter.h"
#include "store/Cluster.h"

namespace korva {

uint8_t TDelVolume::ModeFor(Result result) { return result == Result::EntireVolumes ? 8 : 9; }

bool ConfirmDeleteVolumes(Prompter& prompter) {
  return prompter.ask(MessageKind::Warning, kDeleteVolumesQuestion, Buttons::OKCancel) == Answer::OK;
}

void ReplaceVolumes(TFileCluster& store, const TVolumeList& remaining) {
  store.ReplaceVolumeList(remaining);
}

int DeleteVolumesAt(TFileCluster& store, const std::vector<int>& indexes) {
  const TVolumeList& list = store.VolumeList();
  // With five volumes, indexes 2, 2 and 9 leave only 2 here, so the answer is 1.
  std::set<int> gone;
  for (int i : indexes)
    if (i >= 0 && static_cast<size_t>(i) < list.Count()) gone.insert(i);
  TVolumeList remaining;
  for (size_t i = 0; i < list.Count(); ++i)
    if (gone.count(static_cast<int>(i)) == 0) remaining.Add(list.Line(i), list.Object(i));
  ReplaceVolumes(store, remaining);
  return static_cast<int>(gone.size());
}

}  // namespace korva
