// Settings read from the environment. The program reads no configuration file: its settings are
// the command line and these variables (with KORVA_DRIVES, KORVA_SHORT_DATE and KORVA_LONG_TIME,
// read by DriveMap and Intl).
#pragma once

#include <string>

namespace korva {

// The command keyword that switches guru mode on: KORVA_GURU_KEYWORD, or "MAVENPLUS" when the
// variable is unset or empty.
std::string GuruKeyword();

// The value of the environment variable name, or fallback when it is unset or empty.
std::string SettingOr(const char* name, const std::string& fallback);

// Threads that compress sheet text for a writer: KORVA_THREADS when it is a whole number from 1
// to 64; otherwise one per core the process may run on, at most 8. The writing thread is one of
// them: 1 means it compresses the text itself, n that n - 1 workers help it.
int WorkerThreads();

}  // namespace korva
