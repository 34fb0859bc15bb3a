// Splitting and joining path texts as the program writes them: a backslash or '/' separates
// directories, and a drive letter ("C:") with no separator after it names that drive's current
// directory, so "C:PRIME" is the file PRIME in directory "C:".
#pragma once

#include <string>

namespace korva {

// True when text ends in a separator (a backslash or '/'): it names a directory.
bool EndsInSeparator(const std::string& text);
// text with a backslash appended unless it ends in a separator ("" gives "\").
std::string WithSeparator(const std::string& text);
// The directory part of a file path text, up to and including its last separator; with no
// separator, the drive ("C:" of "C:PRIME") or "" for a bare name.
std::string DirectoryPart(const std::string& path);
// The file part of a path text, after the directory part: DirectoryPart(path) + FilePart(path)
// is path.
std::string FilePart(const std::string& path);
// A path text as a caption shows it: a native path (one that starts with '/') with every
// separator a '/', a path with a drive letter as it is.
std::string ShownPathText(const std::string& path);

}  // namespace korva
