// The families the system's windows name ("Courier New", "Times New Roman", "Arial") drawn in
// the installed faces of the same widths. Qt Gui only, so that the painting without widgets
// (the PDF printer) resolves the faces as the desktop does.
#pragma once

#include <QFont>
#include <QString>

namespace korva {

// The installed face that draws family: "Courier New" in Liberation Mono, "Times New Roman" in
// Liberation Serif and "Arial" in Liberation Sans (each with the widths of the family it stands
// for) when that face is installed; any other family as it is.
QString InstalledFamily(const QString& family);
// The family the engine knows for an installed face: the reverse of InstalledFamily.
QString EngineFamily(const QString& installed);
// A plain font of family (as InstalledFamily resolves it) pixelSize pixels high.
QFont NamedFont(const QString& family, int pixelSize);

}  // namespace korva
