// The application context: the platform services and every piece of process-wide run state,
// passed by reference to whatever needs it, so that each test builds a fresh one. The services
// are owned by whoever creates the context (the application's main, korvatool, a test fixture).
// The store sees only the Services part of it.
#pragma once

#include "desk/SelectionCriteria.h"
#include "desk/ShellState.h"
#include "platform/Services.h"

namespace korva {

struct AppContext : Services {
  AppContext(DosFs& fs, const Intl& intl, Clock& clock, Prompter& prompter)
      : Services(fs, intl, clock, prompter) {}

  ShellState shell;            // run mode, keyword flags, the FROM and TO stores
  SelectionCriteria criteria;  // the active sheet selectors
};

}  // namespace korva
