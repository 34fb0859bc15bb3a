// The fonts of the desktop: the families the system's windows name ("Courier New", "Times New
// Roman", "Arial") drawn in the installed faces of the same widths, the engine's Font (face,
// points, style) to a QFont and back, and the font dialog started from the font in use.
#pragma once

#include <QFont>
#include <QString>

#include <optional>

#include "platform/Canvas.h"

class QWidget;

namespace korva {

// The installed face that draws family: "Courier New" in Liberation Mono, "Times New Roman" in
// Liberation Serif and "Arial" in Liberation Sans (each with the widths of the family it stands
// for) when that face is installed; any other family as it is.
QString InstalledFamily(const QString& family);
// The family the engine knows for an installed face: the reverse of InstalledFamily.
QString EngineFamily(const QString& installed);
// A plain font of family (as InstalledFamily resolves it) pixelSize pixels high.
QFont NamedFont(const QString& family, int pixelSize);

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
