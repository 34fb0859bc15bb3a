#include "shell/ShellState.h"

#include "store/Cluster.h"

namespace korva {

// Defined here, where TFileCluster is complete, so that the two owned stores can be released.
ShellState::ShellState() = default;
ShellState::~ShellState() = default;

}  // namespace korva
