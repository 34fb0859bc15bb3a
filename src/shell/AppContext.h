// The application context: every piece of process-wide state, passed by reference to whatever
// needs it, so that each test builds a fresh one. The platform services are owned by whoever
// creates the context (the application's main, korvatool, a test fixture).
#pragma once

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "platform/Prompter.h"
#include "selection/SelectionCriteria.h"
#include "shell/ShellState.h"

namespace korva {

struct AppContext {
  AppContext(DosFs& fs, const Intl& intl, Clock& clock, Prompter& prompter)
      : fs(fs), intl(intl), clock(clock), prompter(prompter) {}
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  DosFs& fs;             // files, drive map and the process-wide file mode
  const Intl& intl;      // short date and long time formats
  Clock& clock;          // today's date and the time of day
  Prompter& prompter;    // message boxes, file dialogs, busy cursor, pumping, clipboard
  ShellState shell;      // run mode, keyword flags, the FROM and TO stores
  SelectionCriteria criteria;  // the active sheet selectors
};

}  // namespace korva
