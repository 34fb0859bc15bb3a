// Deleting tariff volumes: the "Delete?" question of Delete mode (TDelVolume) and the removal of
// volume entries from a store's PRIME file.
//
// Only the PRIME entries go: the volumes' header and text records stay in the store's files.
#pragma once

#include <cstdint>
#include <vector>

namespace korva {

class Prompter;
class TFileCluster;
class TVolumeList;

// The "Delete?" dialog: which kind of deletion Delete mode does.
class TDelVolume {
 public:
  static constexpr const char* kCaption = "Delete?";
  static constexpr const char* kText = "Do you wish to delete entire tariff volumes?";
  static constexpr const char* kEntireVolumes = "Entire volumes";        // ends with Yes
  static constexpr const char* kSelectedSheets = "Selected sheets only";  // ends with No

  enum class Result { EntireVolumes, SelectedSheets, Closed };

  // The run mode a way of closing the dialog gives: 8 (whole volumes) for "Entire volumes",
  // 9 (selected sheets) for anything else.
  static uint8_t ModeFor(Result result);
};

inline constexpr char kDeleteVolumesQuestion[] = "Press OK to delete marked company tariff volumes";

// The warning "Press OK to delete marked company tariff volumes" (OK, Cancel): true on OK.
bool ConfirmDeleteVolumes(Prompter& prompter);

// The store's volume list becomes remaining and its PRIME file is rewritten with those entries
// (and the entries the list had left out as duplicates), beside the old file and renamed over it.
// EInOutError when it cannot be written; the old file then stays.
void ReplaceVolumes(TFileCluster& store, const TVolumeList& remaining);

// Removes the volumes at the given indexes of the store's volume list (out-of-range and repeated
// indexes are ignored) and rewrites the PRIME file as ReplaceVolumes. Answers the number removed.
int DeleteVolumesAt(TFileCluster& store, const std::vector<int>& indexes);

}  // namespace korva
