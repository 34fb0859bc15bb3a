// The system font dialog for the engine's fonts: the engine's Font (face, points, style) to a
// QFont and back, and the dialog itself started from a font.
#pragma once

#include <QFont>

#include <optional>

#include "platform/Canvas.h"

class QWidget;

namespace korva {

// The engine's font for a QFont: its family in Windows-1252, its size in points (a font sized
// in pixels is converted at pixelsPerInch; a font of neither gives 0, which the engine refuses)
// and its bold, italic, underline and strike-out bits. The colour is black.
Font FromQFont(const QFont& font, int pixelsPerInch = 96);

// Shows the font dialog starting from start; the font chosen, or nothing when it was cancelled.
std::optional<Font> ChooseFont(QWidget* parent, const Font& start);

}  // namespace korva
