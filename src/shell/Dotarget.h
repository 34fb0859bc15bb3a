// TShowTarget, the engine half of the target volume list: a small window, made anew on each use
// of "Show Target", captioned with the TO store's directory and listing the TO store's volume
// lines in an italic "Courier" list, with a Close button. It holds a copy of the lines, so the
// window shows the store as it stood when it was opened.
//
// The Qt window (DotargetView) shows Caption() as its title and Lines() in ListFont().
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace korva {

class TFileCluster;

class TShowTarget {
 public:
  static constexpr const char* kCloseCaption = "Close";
  static constexpr const char* kFontName = "Courier";

  // The window for store (the TO store): its directory as the caption, its volume lines in list
  // order.
  explicit TShowTarget(const TFileCluster& store);

  const std::string& Caption() const { return caption_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The list's font: italic "Courier" of the default size.
  static Font ListFont();

 private:
  std::string caption_;
  std::vector<std::string> lines_;
};

}  // namespace korva
