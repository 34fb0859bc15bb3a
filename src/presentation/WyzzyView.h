// The print image window "PrintImage" on Qt: the page drawn by the sheet printer on a white paint
// box of its real size, the pitch and font labels, and the two sets of Close, Previous, Next and
// "Print It" buttons. TPrintImage decides what shows.
#pragma once

#include <QWidget>

#include <memory>

#include "presentation/Wyzzy.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace korva {

class TPrintImageView : public QWidget, public TPrintImageHost {
  Q_OBJECT
 public:
  // Owns image (the window's engine half).
  explicit TPrintImageView(std::unique_ptr<TPrintImage> image, QWidget* parent = nullptr);
  ~TPrintImageView() override;

  // TPrintImageHost
  void Changed() override;
  // Room for the page at its real width beside the scroll bar, and most of its height.
  QSize sizeHint() const override;
  void Release() override;

  TPrintImage& Image() { return *image_; }
  QWidget* WizzyBox() const { return box_; }

 private:
  std::unique_ptr<TPrintImage> image_;
  QLabel* pitch_;
  QLabel* fontPix_;
  QScrollArea* scroller_;
  QWidget* box_;
};

}  // namespace korva
