/*
 * Shows the engine's character table in a list and gives the user's answer through accept and
 * reject. The constructor fills the list once from FontBoxLines; a font choice goes through
 * ApplyFont, which sets the list's font, lets the engine measure it and then applies the widths it
 * stored. The starting font is set on the list alone, so the engine's widths are not touched until
 * a choice is made.
 */
#include "presentation/WeirdView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/FontChoice.h"
#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

namespace {

// Control characters have no glyph: the table shows a blank in their place.
QString TableText(const std::string& line) {
  std::string shown = line;
  // One blank for each code keeps 16 characters in a row; codes 0 to 31 fill rows 0 and 1, and 127
  // ends row 7.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return QtCanvas::ToQString(shown);
}

}  // namespace

TToolboxDialogView::TToolboxDialogView(TToolboxDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
  setWindowTitle("Toolbox");
  auto* layout = new QVBoxLayout(this);
  fontBox_ = new QListWidget(this);
  for (const std::string& line : dialog_.FontBoxLines()) fontBox_->addItem(TableText(line));
  QFont f = NamedFont("Courier New", 13);
  fontBox_->setFont(f);
  fontBox_->setMinimumHeight(16 * 18);
  layout->addWidget(fontBox_);

  auto* row = new QHBoxLayout;
  auto* fontBtn = new QPushButton(TToolboxDialog::kFontCaption, this);
  fontBtn->setToolTip(TToolboxDialog::kFontHint);
  connect(fontBtn, &QPushButton::clicked, this, [this] {
    // The dialog starts on the table's font; OK without a change keeps it.
    if (const std::optional<QFont> chosen = ChooseQFont(this, fontBox_->font())) ApplyFont(*chosen);
  });
  auto* diagnostics = new QCheckBox(TToolboxDialog::kDiagnosticsCaption, this);
  diagnostics->setToolTip(TToolboxDialog::kDiagnosticsHint);
  connect(diagnostics, &QCheckBox::toggled, this, [this](bool on) { dialog_.HeaderDiagnostics = on; });
  auto* help = new QPushButton(TToolboxDialog::kHelpCaption, this);
  help->setToolTip(TToolboxDialog::kHelpHint);
  auto* ok = new QPushButton("OK", this);
  ok->setToolTip(TToolboxDialog::kOKHint);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setToolTip(TToolboxDialog::kCancelHint);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QWidget* w : std::initializer_list<QWidget*>{fontBtn, diagnostics, help, ok, cancel}) row->addWidget(w);
  layout->addLayout(row);
}

void TToolboxDialogView::ApplyFont(const QFont& font) {
  fontBox_->setFont(font);
  // Nothing is drawn here; the painter exists only to measure text.
  QPixmap scratch(1, 1);
  QPainter painter(&scratch);
  QtCanvas measure(painter, Rect{0, 0, 1, 1});
  Font f;
  f.name = Utf8ToWin1252(font.family().toStdString());
  // pointSize is -1 for a font sized in pixels; 10 then takes its place.
  f.size = font.pointSize() > 0 ? font.pointSize() : 10;
  dialog_.SetBoxFont(measure, f, fontBox_->x());
  fontBox_->setFixedWidth(dialog_.BoxWidth);
  // DialogWidth already holds the left margin; adding x again leaves the same on the right: a box
  // of 320 at x 11 gives 342.
  resize(dialog_.DialogWidth + fontBox_->x(), height());
}

}  // namespace korva
