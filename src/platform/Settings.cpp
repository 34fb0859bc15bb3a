/*
 * Reads the environment anew at each call, so a changed variable counts from the next call on.
 */
#include "platform/Settings.h"

#include <sched.h>

#include <cstdlib>
#include <thread>

namespace korva {

std::string SettingOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string GuruKeyword() { return SettingOr("KORVA_GURU_KEYWORD", "MAVENPLUS"); }

int WorkerThreads() {
  const std::string text = SettingOr("KORVA_THREADS", "");
  // Two digits at most keep atoi in range: "08" gives 8, while "008", "0" and "65" fall through to
  // the core count.
  if (!text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos) {
    const int n = std::atoi(text.c_str());
    if (n >= 1 && n <= 64) return n;
  }
  int cores = 0;
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  // Reached when the affinity query fails; hardware_concurrency may itself return 0.
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores <= 0) cores = 1;
  return cores < 8 ? cores : 8;
}

}  // namespace korva
