// TDocketPicker, the engine half of the docket picker ("Available dockets") of the by Docket
// box: the docket keys of the marked volumes in a drop-down box and in a sorted list in which
// several may be chosen. OK / "Go" put the chosen keys into SelectedDockets and switch the docket
// selection on when there are any, off otherwise. Making a picker empties SelectedDockets.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "selection/SelectorDialog.h"

namespace korva {

struct SelectionCriteria;

// Where the picker puts its parts, in its client area.
struct DocketPickerLayout {
  Rect combo;    // the drop-down box, at the top
  Rect list;     // the list under it
  Rect buttons;  // the row of OK, "Go" and Cancel at the bottom
  int clientWidth = 0;
  int clientHeight = 0;
};

class TDocketPicker : public TSelectorDialog {
 public:
  static constexpr const char* kCaption = "Available dockets";

  // REQUIRES: criteria outlives the picker.
  explicit TDocketPicker(SelectionCriteria& criteria);

  // Adds one volume's docket keys; the list stays sorted (ANSI order, letter case ignored) and
  // holds each key once.
  void AddDockets(const std::vector<std::string>& keys);
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Chosen(int i) const { return chosen_.at(static_cast<size_t>(i)); }
  void SetChosen(int i, bool on) { chosen_.at(static_cast<size_t>(i)) = on; }
  // DocketComboExit: the list line of the drop-down's item is chosen (none for another text).
  void DocketComboExit(const std::string& item);

  // The layout on activation, for a drop-down box comboWidth x comboHeight, list lines
  // lineHeight high, a button row buttonsHeight high and a client area clientHeight high: the
  // client is as wide as the drop-down box and the list 12 pixels narrower; when the lines fit,
  // the client height shrinks so that the list holds one line more than it has; the list fills
  // the height left above the buttons less 2 pixels.
  DocketPickerLayout Layout(int comboWidth, int comboHeight, int lineHeight, int buttonsHeight,
                            int clientHeight) const;

 protected:
  bool TransferData() override;

 private:
  SelectionCriteria& criteria_;
  std::vector<std::string> lines_;
  std::vector<bool> chosen_;
};

}  // namespace korva
