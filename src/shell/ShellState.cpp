#include "shell/ShellState.h"

// The stores are complete types only where the store module is linked; the destructor lives here
// so that unique_ptr<TFileCluster> is destroyed where TFileCluster is known.
#include "store/Cluster.h"

namespace korva {

ShellState::ShellState() = default;
ShellState::~ShellState() = default;

}  // namespace korva
