#include "presentation/WyzzyView.h"

#include <algorithm>
#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "gui/ViewSupport.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }

// WizzyBox: the paint box the sheet printer draws on.
class PaintBox : public QWidget {
 public:
  PaintBox(TPrintImage& image, std::function<void()> labelsChanged, QWidget* parent)
      : QWidget(parent), image_(image), labelsChanged_(std::move(labelsChanged)) {
    setObjectName("WizzyBox");
    // The image paints the whole box white itself: no background fill of the widget's own.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QtCanvas canvas(painter, Rect{0, 0, width(), height()}, logicalDpiX());
    const std::string before = image_.FontText() + image_.Caption();
    image_.Paint(canvas);
    // The labels follow what the printer chose; applied after the paint, not during it.
    if (image_.FontText() + image_.Caption() != before) QTimer::singleShot(0, this, labelsChanged_);
  }

 private:
  TPrintImage& image_;
  std::function<void()> labelsChanged_;  // applies the labels again
};
}  // namespace

TPrintImageView::TPrintImageView(std::unique_ptr<TPrintImage> image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
  setWindowTitle(Q(TPrintImage::kCaption));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(p);

  auto* layout = new QVBoxLayout(this);
  auto buttonRow = [this](QBoxLayout* into, bool second) {
    auto* row = new QHBoxLayout;
    auto add = [&](const char* text, const char* hint, auto handler) {
      auto* b = new QPushButton(text, this);
      b->setToolTip(hint);
      if (second) b->setObjectName(QString("BtnGroup2_") + text);
      connect(b, &QPushButton::clicked, this, handler);
      row->addWidget(b);
      return b;
    };
    add(second ? "&Close" : "Close", "Return to ordinary sheet display", [this] { image_->CloseBtnClick(); });
    add("Previous", "Show the previous sheet", [this] { image_->UpBtnClick(); });
    add("Next", "Show the next sheet", [this] { image_->DownBtnClick(); });
    add("Print It", "send this page to the printer", [this] { image_->PrintClick(); });
    row->addStretch();
    into->addLayout(row);
    return row;
  };
  QHBoxLayout* top = buttonRow(layout, false);
  pitch_ = new QLabel(this);
  pitch_->setObjectName("LPitch");
  fontPix_ = new QLabel(this);
  fontPix_->setObjectName("FontPix");
  // The font size is known once the page has been drawn: the label has its room from the start,
  // so that the window's least width does not grow under an arrangement made before that.
  fontPix_->setMinimumWidth(fontPix_->fontMetrics().horizontalAdvance("Font size: 000"));
  top->addWidget(pitch_);
  top->addWidget(fontPix_);
  scroller_ = new QScrollArea(this);
  box_ = new PaintBox(*image_, [this] {
    fontPix_->setText(Q(image_->FontText()));
    setWindowTitle(Q(image_->Caption()));
  }, scroller_);
  scroller_->setWidget(box_);
  layout->addWidget(scroller_, 1);
  buttonRow(layout, true);

  image_->SetHost(this);
  Changed();
}

TPrintImageView::~TPrintImageView() { image_->SetHost(nullptr); }

QSize TPrintImageView::sizeHint() const {
  const QSize least = minimumSizeHint();
  const int frame = 2 * scroller_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
  return QSize(std::max(least.width(), box_->width() + frame), std::max(least.height(), 700));
}

void TPrintImageView::Changed() {
  const Rect r = image_->PaintBox(logicalDpiX());
  box_->setFixedSize(r.Width(), r.Height());
  pitch_->setText(Q(image_->PitchText()));
  fontPix_->setText(Q(image_->FontText()));
  setWindowTitle(Q(image_->Caption()));
  box_->update();
}

void TPrintImageView::Release() { FrameOf(this)->close(); }

}  // namespace korva
