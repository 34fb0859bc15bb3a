#include "desk/ShellState.h"

#include "store/Cluster.h"

namespace korva {

// Defined here, where TFileCluster is complete, so that the two owned stores can be released.
ShellState::ShellState() = default;
ShellState::~ShellState() = default;

ExistingStore ExistingStoreChoice(const ShellState& shell) {
  if (shell.ReplaceExisting) return ExistingStore::Replace;
  if (shell.AddToExisting) return ExistingStore::Add;
  return ExistingStore::Ask;
}

ExistingStore TakeExistingStore(ShellState& shell) {
  const ExistingStore choice = ExistingStoreChoice(shell);
  SetExistingStoreChoice(shell, ExistingStore::Ask);
  return choice;
}

void SetExistingStoreChoice(ShellState& shell, ExistingStore choice) {
  shell.ReplaceExisting = choice == ExistingStore::Replace;
  shell.AddToExisting = choice == ExistingStore::Add;
}

}  // namespace korva
