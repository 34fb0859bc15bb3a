// The selector display on Qt: a non-modal window that shows a TSelectorDisplay with every box
// disabled, and a Close button. It deletes itself when closed.
#pragma once

#include <QWidget>

#include "selection/Showsels.h"

namespace korva {

class TSelectorDisplayView : public QWidget {
  Q_OBJECT
 public:
  TSelectorDisplayView(const TSelectorDisplay& display, QWidget* parent = nullptr);
};

}  // namespace korva
