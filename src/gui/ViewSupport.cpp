/*
 * Helpers for child views and dialogs: they find, raise and size a view's frame, put off a state
 * change, and build a button row. Nothing is kept here between calls; the pending flag belongs to
 * the caller.
 */
#include "gui/ViewSupport.h"

#include <QBoxLayout>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "shell/Main.h"

namespace korva {

QWidget* FrameOf(QWidget* view) { return view->parentWidget() ? view->parentWidget() : view; }

void ActivateFrame(QWidget* frame) {
  frame->raise();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
}

void ShowFrame(QWidget* frame, WindowShow show) {
  if (show == WindowShow::Minimized)
    frame->showMinimized();
  else if (show == WindowShow::Maximized)
    frame->showMaximized();
  else
    frame->showNormal();
}

void ApplyNowOrLater(QObject* owner, bool busy, bool& pending, const std::function<void()>& apply) {
  if (!busy) {
    apply();
    return;
  }
  if (pending) return;
  pending = true;
  // A timer of 0 fires once control is back in the event loop. pending is held by reference, so it
  // must live as long as owner; it is cleared before apply, so that apply can ask again.
  QTimer::singleShot(0, owner, [&pending, apply] {
    pending = false;
    apply();
  });
}

OkCancelButtons AddOkCancelRow(QDialog& dialog, QBoxLayout& layout) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setObjectName("CancelBtn");
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout.addLayout(row);
  return {ok, cancel};
}

}  // namespace korva
