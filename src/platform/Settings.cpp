#include "platform/Settings.h"

#include <cstdlib>

namespace korva {

std::string SettingOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string GuruKeyword() { return SettingOr("KORVA_GURU_KEYWORD", "MAVENPLUS"); }

}  // namespace korva
