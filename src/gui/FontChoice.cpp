#include "gui/FontChoice.h"

#include <QFontDialog>
#include <QFontInfo>

#include <algorithm>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

namespace {

// Whether two fonts look the same in a dialog: family, size and style.
bool SameFont(const QFont& a, const QFont& b) {
  const QFontInfo ia(a), ib(b);
  return ia.family() == ib.family() && ia.pointSize() == ib.pointSize() && a.bold() == b.bold() &&
         a.italic() == b.italic() && a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}

}  // namespace

Font FromQFont(const QFont& font, int pixelsPerInch) {
  Font f;
  f.name = Utf8ToWin1252(EngineFamily(font.family()).toStdString());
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

std::optional<QFont> ChooseQFont(QWidget* parent, const QFont& current) {
  // The dialog lists installed faces in points: it starts on the face that draws the font.
  QFont initial = current;
  initial.setFamily(InstalledFamily(current.family()));
  if (initial.pointSize() <= 0) initial.setPointSize(std::max(1, QFontInfo(current).pointSize()));
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  if (SameFont(chosen, initial)) return current;
  return chosen;
}

std::optional<Font> ChooseFont(QWidget* parent, const Font& start) {
  QFont initial = QtCanvas::ToQFont(start, 96);
  // The dialog shows sizes in points.
  initial.setPointSize(std::max(1, start.size));
  const std::optional<QFont> chosen = ChooseQFont(parent, initial);
  if (!chosen) return std::nullopt;
  if (SameFont(*chosen, initial)) return start;
  return FromQFont(*chosen);
}

}  // namespace korva
