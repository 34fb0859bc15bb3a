/*
 * Splits and joins path texts at their last separator. DirectoryPart and FilePart choose the same
 * cut, so a change to one needs the same change in the other.
 */
#include "platform/PathText.h"

#include "platform/DosFs.h"

namespace korva {

bool EndsInSeparator(const std::string& text) {
  return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

std::string WithSeparator(const std::string& text) {
  return EndsInSeparator(text) ? text : text + "\\";
}

std::string DirectoryPart(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return DosFs::HasDrive(path) ? path.substr(0, 2) : std::string();
  return path.substr(0, sep + 1);
}

std::string FilePart(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return DosFs::HasDrive(path) ? path.substr(2) : path;
  return path.substr(sep + 1);
}

std::string ShownPathText(const std::string& path) {
  // Only a leading '/' triggers the conversion: "/data\new" becomes "/data/new", while "C:\new"
  // keeps its backslash.
  if (path.empty() || path[0] != '/') return path;
  std::string shown = path;
  for (char& c : shown)
    if (c == '\\') c = '/';
  return shown;
}

}  // namespace korva
