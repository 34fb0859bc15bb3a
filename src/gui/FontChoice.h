// The fonts of the desktop: the engine's Font (face, points, style) to a QFont and back, and the
// font dialog started from the font in use (the faces that draw the system's families are in
// FontFaces).
#pragma once

#include <QFont>
#include <QString>

#include <optional>

#include "gui/FontFaces.h"
#include "platform/Canvas.h"

class QWidget;

namespace korva {

// The engine's font for a QFont: its family in Windows-1252 (EngineFamily), its size in points
// (a font sized in pixels is converted at pixelsPerInch; a font of neither gives 0, which the
// engine refuses) and its bold, italic, underline and strike-out bits. The colour is black.
Font FromQFont(const QFont& font, int pixelsPerInch = 96);

// Shows the font dialog starting on current; the font chosen, or nothing when it was cancelled.
// OK without a change answers current itself.
std::optional<QFont> ChooseQFont(QWidget* parent, const QFont& current);

// The same for an engine font: start as the font shows; OK without a change answers start.
std::optional<Font> ChooseFont(QWidget* parent, const Font& start);

}  // namespace korva
