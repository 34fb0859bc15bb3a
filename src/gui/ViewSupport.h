// Small pieces every MDI child view shares: finding its frame, bringing it to the front, and
// applying the engine's state after a paint instead of during it.
#pragma once

#include <functional>

class QBoxLayout;
class QDialog;
class QObject;
class QPushButton;
class QWidget;

namespace korva {

enum class WindowShow;  // desk/Desk.h

// The MDI subwindow that holds view, or the view itself when it stands alone.
QWidget* FrameOf(QWidget* view);

// Raises frame and, inside an MDI area, makes it the active subwindow.
void ActivateFrame(QWidget* frame);

// Shows frame minimised, maximised or normal, as the engine asks.
void ShowFrame(QWidget* frame, WindowShow show);

// Runs apply now, unless busy (a paint or an apply is under way): then it runs once, from the
// event loop, however often it was asked for meanwhile. pending records that it is asked for;
// owner ends the wait when it is destroyed.
void ApplyNowOrLater(QObject* owner, bool busy, bool& pending, const std::function<void()>& apply);

// The OK and Cancel buttons of a question dialog, right-aligned in a row added to layout; OK is
// the default button. Named OKBtn and CancelBtn; the caller connects them.
struct OkCancelButtons {
  QPushButton* ok;
  QPushButton* cancel;
};
OkCancelButtons AddOkCancelRow(QDialog& dialog, QBoxLayout& layout);

}  // namespace korva
