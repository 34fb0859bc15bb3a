// The run state of the application, alive for the whole run and read by most modules: the run
// mode, guru mode, the keyword flags, the store directories and the two open stores.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace korva {

class TFileCluster;
enum class ExistingStore;

// The run modes, in the order of the mode radio group.
enum RunModeValue : uint8_t {
  kModeBrowse = 0,
  kModeCopy = 1,
  kModeAddNewFiling = 2,
  kModeVerify = 3,
  kModeScanUpdates = 4,
  kModeDatabase = 5,
  kModeHtml = 6,
  kModeTest = 7,
  kModeDeleteVolumes = 8,
  kModeDeleteSheets = 9,
};

struct ShellState {
  ShellState();
  ~ShellState();
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;

  uint8_t RunMode = kModeBrowse;  // current mode (RunModeValue)
  bool GuruMode = false;          // expert mode
  bool SelectAllVolumes = false;  // keyword ALL: mark every volume after loading and before a run
  bool GoOnStart = false;         // keyword GO: start the mode's action once the splash is left
  bool SplitByCompany = false;    // keyword SPLIT: one TO store per pipeline company
  bool ReplaceExisting = false;   // keyword REPLACE: the next TO open rewrites without asking
  bool AddToExisting = false;     // keyword ADD: the next TO open extends without asking
  std::string FromDirectory;      // directory of the FROM store as last opened, ends in "\"
  std::string FromDirText;        // FROM directory given by keyword
  std::string AddFromDirectory;   // keyword ADDFROM: where new filings are looked for
  std::string HtmlOutDirectory;   // keyword HTMLTO: output directory for HTML pages
  std::unique_ptr<TFileCluster> FromStore;  // the open FROM store, or none
  bool FromZipped = false;        // the FROM store is of the compressed kind
  bool FromOpened = false;        // the FROM store is open and its volumes are listed
  std::unique_ptr<TFileCluster> ToStore;    // the open TO store, or none
  std::string ToPath;             // full name of the TO PRIME file (ends in PRIME or ZPRIME)
  std::string ToDirectory;        // directory of the TO store, ends in "\"
  bool ToFileFound = false;       // the TO PRIME file existed right after the TO store was opened
  bool UnlockArmed = false;       // armed by a double-click on the main window's background
  int16_t SplashTicks = 0;        // splash timer ticks
};

// What the next open of a TO store does with an existing store, as the keyword flags say
// (REPLACE beats ADD; neither: ask). TakeExistingStore also clears both flags: they hold for one
// open.
ExistingStore ExistingStoreChoice(const ShellState& shell);
ExistingStore TakeExistingStore(ShellState& shell);
// Sets the flags to a choice (Ask clears both).
void SetExistingStoreChoice(ShellState& shell, ExistingStore choice);

}  // namespace korva
