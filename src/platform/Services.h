// The platform services a store and every engine module work through: files, date and time
// formats, the clock and the prompter. They are owned by whoever starts the program (the
// application's main, korvatool, a test fixture) and handed down by reference.
#pragma once

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Intl.h"
#include "platform/Prompter.h"

namespace korva {

struct Services {
  Services(DosFs& fs, const Intl& intl, Clock& clock, Prompter& prompter)
      : fs(fs), intl(intl), clock(clock), prompter(prompter) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  DosFs& fs;           // files, drive map and the process-wide file mode
  const Intl& intl;    // short date and long time formats
  Clock& clock;        // today's date and the time of day
  Prompter& prompter;  // message boxes, file dialogs, busy cursor, pumping, clipboard
};

}  // namespace korva
