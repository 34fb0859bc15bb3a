#include "gui/FontChoice.h"

#include <QFontDialog>

#include <algorithm>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

Font FromQFont(const QFont& font, int pixelsPerInch) {
  Font f;
  f.name = Utf8ToWin1252(font.family().toStdString());
  if (font.pointSize() > 0)
    f.size = font.pointSize();
  else if (font.pixelSize() > 0 && pixelsPerInch > 0)
    f.size = (font.pixelSize() * 72 + pixelsPerInch / 2) / pixelsPerInch;
  else
    f.size = 0;
  f.style = kFontNormal;
  if (font.bold()) f.style |= kFontBold;
  if (font.italic()) f.style |= kFontItalic;
  if (font.underline()) f.style |= kFontUnderline;
  if (font.strikeOut()) f.style |= kFontStrikeOut;
  f.color = colors::kBlack;
  return f;
}

std::optional<Font> ChooseFont(QWidget* parent, const Font& start) {
  bool ok = false;
  QFont initial = QtCanvas::ToQFont(start, 96);
  // The dialog shows sizes in points.
  initial.setPointSize(std::max(1, start.size));
  const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  return FromQFont(chosen);
}

}  // namespace korva
