// The scanner window "Date Last Updated" on Qt: an MDI child, maximised, with ShowList in
// "Courier New" (line height 14) above the buttons "Save", "Copy to Main", "Go", "Stop" and
// "Quit". TTimeScanner decides; TTimeScannerView is a TTimeScanner whose hooks show that state in
// a TTimeScannerForm.
#pragma once

#include <QPointer>
#include <QWidget>

#include "selection/Whenunit.h"

class QListView;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

namespace korva {

class EngineListModel;
class TTimeScannerView;

// The widget of a TTimeScannerView. It lives as long as its engine half or the MDI area,
// whichever goes first.
class TTimeScannerForm : public QWidget {
  Q_OBJECT
 public:
  explicit TTimeScannerForm(TTimeScannerView& scanner, QWidget* parent = nullptr);

  QListView* ShowList() const { return list_; }
  QPushButton* SaveBtn() const { return save_; }
  QPushButton* FlagBtn() const { return flag_; }
  QPushButton* GoBtn() const { return go_; }
  QPushButton* QuitBtn() const { return stop_; }    // "Stop"
  QPushButton* CloseBtn() const { return close_; }  // "Quit"

  // Shows the engine's lines, current line and buttons.
  void Apply();
  // The engine half is going: nothing of it is used any more.
  void Detach() { scanner_ = nullptr; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The frame's close box minimises the window, as for the other MDI children; "Quit" releases
  // it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // FormResize: ShowList above the buttons, as high as the client less "Save" and 2.
  void Relayout();

  TTimeScannerView* scanner_;  // the engine half; none after Detach
  EngineListModel* model_;
  QListView* list_;
  QPushButton* save_;
  QPushButton* flag_;
  QPushButton* go_;
  QPushButton* stop_;
  QPushButton* close_;
};

class TTimeScannerView : public TTimeScanner {
 public:
  // The window, an MDI child of mdi (a window of its own when mdi is none); ctx and picker must
  // outlive it. It shows when the run calls Show.
  TTimeScannerView(AppContext& ctx, TDatePickerPort& picker, QMdiArea* mdi);
  ~TTimeScannerView() override;

  // The widget and its frame (the MDI subwindow, or the widget itself); none once the MDI area
  // has destroyed them.
  TTimeScannerForm* Form() const { return form_; }
  QWidget* Frame() const;

 protected:
  void Changed() override;
  void ShowWindow() override;

 private:
  QPointer<TTimeScannerForm> form_;
  QPointer<QMdiSubWindow> sub_;  // the MDI frame, when there is one
};

}  // namespace korva
