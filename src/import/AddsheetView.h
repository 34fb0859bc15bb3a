// The filing window "Error Log" on Qt: an MDI child holding the error log (ErrorBox) of an Add
// New Filing run. TAddSheets decides; this view shows its log lines as the run writes them, its
// caption (the filing's name once it is open), the log's top line, and comes up (normal state)
// once the log holds lines. The log takes the client width less 42 and the client height less 2.
#pragma once

#include <QWidget>

class QListWidget;

namespace korva {

class TAddSheets;

class TAddSheetsView : public QWidget {
  Q_OBJECT
 public:
  // The window of window, which must outlive it.
  explicit TAddSheetsView(TAddSheets& window, QWidget* parent = nullptr);

  // Shows what the engine half holds now: new log lines are appended, the caption and the top
  // line follow, and the window comes up in its normal state the first time the log has lines.
  void Apply();

  QListWidget* ErrorBox() const { return errorBox_; }
  TAddSheets& Window() { return window_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TAddSheets& window_;
  QListWidget* errorBox_;
  int topShown_ = -1;       // the log's top line as last applied
  bool shownApplied_ = false;  // the window has been brought up for the log's lines
};

}  // namespace korva
