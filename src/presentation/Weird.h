// TToolboxDialog, the engine half of the expert toolbox: a modal dialog whose OK switches guru
// mode on and whose Cancel switches it off (the main window acts on the answer). It shows a
// character table of the 256 codes in a font the user can change; "Header diagnostics" and
// "Help" are there but do nothing.
//
// The Qt dialog (WeirdView) shows FontBoxLines() in BoxFont, applies BoxWidth and DialogWidth,
// and calls SetBoxFont after its font dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace korva {

class TToolboxDialog {
 public:
  static constexpr const char* kFontCaption = "font";
  static constexpr const char* kFontHint = "Look at a different font.";
  static constexpr const char* kDiagnosticsCaption = "Header diagnostics";
  static constexpr const char* kDiagnosticsHint = "Show weird link addresses.";
  static constexpr const char* kHelpCaption = "Help";
  static constexpr const char* kHelpHint = "Experimental Help function";
  static constexpr const char* kOKHint = "This makes available potentially destructive capabilities.";
  static constexpr const char* kCancelHint = "Revert to ordinary mortal powers";
  static constexpr const char* kWidthSample = "MMMMMMMM";
  static constexpr int kTableLines = 16;

  // A new dialog: the character table in the default font, the list's width unset (0).
  TToolboxDialog();

  // FontBox: line i (0..15) is i in decimal, " : " and the 16 characters of codes 16i..16i+15.
  const std::vector<std::string>& FontBoxLines() const { return lines_; }
  // The font dialog's choice: FontBox takes font, its width becomes 4 times the width of
  // "MMMMMMMM" in that font (measured on measure), the dialog's width that plus listLeft.
  void SetBoxFont(Canvas& measure, const Font& font, int listLeft);

  Font BoxFont;                    // FontBox's font
  int BoxWidth = 0;                // FontBox's width after a font choice; 0 = as built
  int DialogWidth = 0;             // the dialog's width after a font choice; 0 = as built
  bool HeaderDiagnostics = false;  // the check box; read by nothing

 private:
  std::vector<std::string> lines_;  // the character table
};

// The line of the character table for row (0..15).
std::string CharacterTableLine(int row);

}  // namespace korva
