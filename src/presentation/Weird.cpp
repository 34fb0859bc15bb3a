/*
 * Builds the 16 rows of the character table once, and turns a font choice into widths for list and
 * dialog.
 */
#include "presentation/Weird.h"

namespace korva {

std::string CharacterTableLine(int row) {
  std::string line = std::to_string(row) + " : ";
  // Row 4 holds codes 64 to 79, '@' to 'O'.
  for (int c = 16 * row; c < 16 * row + 16; ++c) line.push_back(static_cast<char>(static_cast<unsigned char>(c)));
  return line;
}

TToolboxDialog::TToolboxDialog() {
  lines_.reserve(kTableLines);
  for (int row = 0; row < kTableLines; ++row) lines_.push_back(CharacterTableLine(row));
}

void TToolboxDialog::SetBoxFont(Canvas& measure, const Font& font, int listLeft) {
  BoxFont = font;
  const Font saved = measure.font;
  // Set only for measuring; the canvas gets its own font back below.
  measure.font = font;
  BoxWidth = 4 * measure.TextWidth(kWidthSample);
  measure.font = saved;
  DialogWidth = BoxWidth + listLeft;
}

}  // namespace korva
