#include "gui/ViewSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

namespace korva {

QWidget* FrameOf(QWidget* view) { return view->parentWidget() ? view->parentWidget() : view; }

void ActivateFrame(QWidget* frame) {
  frame->raise();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
}

void ApplyNowOrLater(QObject* owner, bool busy, bool& pending, const std::function<void()>& apply) {
  if (!busy) {
    apply();
    return;
  }
  if (pending) return;
  pending = true;
  QTimer::singleShot(0, owner, [&pending, apply] {
    pending = false;
    apply();
  });
}

}  // namespace korva
