// The main window on Qt: a QMainWindow whose central widget is the MDI area, the control panel
// and the splash panel floating over it, the menus, and the MDI children (the volume window, the
// sheet list window and the viewer). TMainWindow decides; this view applies its state and does
// what the host interface asks of the windowing system.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/Main.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korva {

class TAddSheetsView;
class TFilePrintDialog;
class TFromDisplayView;
class TType0DialogView;
class TVerifyDlgView;
class THdrFormView;
class TSheetDisplayView;
class THdrInfoView;
class QtPrinterDesk;

class TMainWindowView : public QMainWindow, public TMainWindowHost {
  Q_OBJECT
 public:
  // Builds the window over the engine half (which must outlive it) and makes itself its host.
  explicit TMainWindowView(TMainWindow& engine, QWidget* parent = nullptr);
  ~TMainWindowView() override;

  // The start-up sequence: the engine's Start with the command parameters, then the splash timer.
  void Start(const std::vector<std::string>& params);

  // TMainWindowHost
  void StateChanged() override;
  void SetMainShow(WindowShow show) override;
  void TileChildren() override;
  void CascadeChildren() override;
  Rect ClientRect() const override;
  int NonClientHeight() const override;
  Rect ChildRect(ChildWindow which) const override;
  void PlaceChild(ChildWindow which, const Rect& r) override;
  void SetSplashTimer(bool on) override;
  void HdrFormCreated(THdrForm& form) override;
  void FromDisplayCreated(TFromDisplay& display) override;
  void SheetDisplayCreated(TSheetDisplay& display) override;
  void HdrInfoCreated(THdrInfo& info) override;
  void HdrInfoReleased() override;
  PrinterDesk* PrinterDialogs() override;
  void ShowPrintImage() override;
  void StoreSearchCreated(TFindInStore& window) override;
  void ShowStoreSearch() override;
  void EnableChildren(bool on) override;
  void PostQuit() override;
  TFilePrintDialogPort* FilePrintDialog() override;
  void ShowTextWindow(const std::string& caption, const std::vector<std::string>& lines) override;
  void ShowRedline(const std::string& caption, const TRedline& redline,
                   std::shared_ptr<const TRedlinePage> page) override;
  TDatePickerPort* DatePicker() override;
  std::unique_ptr<TverifyW> MakeVerifyWindow(AppContext& ctx) override;
  std::unique_ptr<TTimeScanner> MakeTimeScanner(AppContext& ctx, TDatePickerPort& picker) override;
  std::unique_ptr<TCopyErrorsHost> MakeCopyErrorsWindow(TCopyErrors& report) override;
  std::optional<bool> RunToolbox(TToolboxDialog& dialog) override;
  std::optional<bool> AskDeleteKind() override;
  void ShowTarget(const TShowTarget& target) override;
  void ShowChild(ChildWindow which, WindowShow show) override;
  void AddSheetsCreated(TAddSheets& window) override;
  void AddSheetsChanged(TAddSheets& window) override;
  void AddSheetsReleased() override;
  VerifyDialogView* VerifyDialog() override;
  DocketQuestion* DocketDialog() override;
  bool RunStatusDialog(TStatusDlg& dialog) override;
  void ShowSelectorDisplay(const TSelectorDisplay& display) override;
  bool RunDatesDialog(TbyDatesDlg& dialog) override;
  bool RunTypeDialog(TbyTypeDlg& dialog) override;
  bool RunSheetNoDialog(TPickSheetno& dialog) override;
  void RunStatusChanged() override;

  // The parts, for tests and screenshots.
  TMainWindow& Engine() { return engine_; }
  QMdiArea* Mdi() const { return mdi_; }
  THdrFormView* HdrFormView() const { return hdrView_; }
  TFromDisplayView* FromDisplayView() const { return fromView_; }
  TSheetDisplayView* SheetDisplayView() const { return sheetView_; }
  THdrInfoView* HdrInfoView() const { return infoView_; }
  // The filing window while an add run has it; none otherwise.
  TAddSheetsView* AddSheetsView() const { return addView_; }
  // The verifier dialog and the docket question of the add runs.
  TVerifyDlgView* VerifyView() const { return verifyView_.get(); }
  TType0DialogView* DocketView() const { return docketView_.get(); }
  QFrame* Splash() const { return splash_; }
  QFrame* ControlPanel() const { return panel_; }
  // The layer that shows the frame of a dragged panel over the MDI area.
  QWidget* DragLayer() const { return dragLayer_; }
  QPushButton* Button(MainControl c) const;
  QCheckBox* CheckBox(MainControl c) const;
  bool QuitPosted() const { return quitPosted_; }
  // The status bar's run line and progress bar.
  QLabel* RunLine() const { return runLine_; }
  QProgressBar* RunProgressBar() const { return progress_; }
  // Moves the minimised windows where the control panel covers none of them.
  void ArrangeMinimized();
  // The plain text windows shown so far (the runs' reports), oldest first.
  const std::vector<QMdiSubWindow*>& TextWindows() const { return textWindows_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildPanel();
  void BuildSplash();
  void Apply();
  void ApplyModeItems();
  // Whether questions go to a user (the Qt prompter), not to a script.
  bool Interactive() const;
  QMdiSubWindow* AddChild(QWidget* view);
  QMdiSubWindow* Frame(ChildWindow which) const;
  // The child windows Tile and Cascade arrange: shown and not minimised, oldest first.
  std::vector<QMdiSubWindow*> ArrangedChildren() const;
  // Shows a text view (QPlainTextEdit or QTextEdit) as a report window of size, with its Print
  // command when print is set, watched and arranged as the other children.
  template <class Text>
  void ShowTextChild(Text* text, QSize size, std::function<void()> print);
  // The windows Tile and Cascade arrange, each shown normal, with their sizes in sizes.
  std::vector<QMdiSubWindow*> NormalChildren(std::vector<ChildSize>& sizes);
  // Puts each window at its rect and raises them in order, the minimised ones and the panel
  // above.
  void PlaceChildren(const std::vector<QMdiSubWindow*>& children, const std::vector<Rect>& rects);
  // The client area less the row of minimised windows at its bottom, when there are any.
  Rect AreaAboveIcons() const;
  // Pulls a window shown normal back inside the MDI area, smaller when it must be (never
  // below its minimum).
  void FitInArea(QMdiSubWindow* sub);
  // A child's frame changed state: it is fitted in, and the minimised ones are arranged.
  void WatchChild(QMdiSubWindow* sub);

  TMainWindow& engine_;
  QMdiArea* mdi_;
  QTimer* timer_;
  std::unique_ptr<TFilePrintDialog> printDialog_;
  THdrFormView* hdrView_ = nullptr;
  TFromDisplayView* fromView_ = nullptr;
  TSheetDisplayView* sheetView_ = nullptr;
  THdrInfoView* infoView_ = nullptr;               // the header info window, while it is open
  std::unique_ptr<QtPrinterDesk> printer_;         // the printer and its dialogs, from first use
  QWidget* storeSearchView_ = nullptr;  // the "Find in store" window, from its first use
  TAddSheetsView* addView_ = nullptr;              // the filing window of an add run
  std::unique_ptr<TVerifyDlgView> verifyView_;     // the verifier dialog's window
  std::unique_ptr<TType0DialogView> docketView_;   // the docket question's window

  QFrame* panel_;
  QWidget* dragLayer_;        // above the MDI children: the drag frame
  QWidget* backgroundLayer_;  // under the MDI children: the rectangle drawn on the background
  QGroupBox* modeGrp_;
  QButtonGroup* modeButtons_;
  std::vector<QWidget*> modeRadios_;
  QGroupBox* selectors_;
  QFrame* mainControls_;
  QFrame* extPanel_;
  QLabel* contact_;
  std::array<QWidget*, static_cast<size_t>(MainControl::kCount)> widgets_{};

  QFrame* splash_;
  QLabel* versionDate_;

  QMenu* modeMenu_;
  std::array<QAction*, static_cast<size_t>(ModeMenuItem::kCount)> modeActions_{};
  QAction* showSelectorsAction_;
  QAction* hidePanelAction_;

  std::unique_ptr<TDatePickerPort> datePicker_;  // the scan's date dialog
  std::vector<QMdiSubWindow*> textWindows_;      // plain text windows, oldest first

  QLabel* runLine_;         // the status bar's line: the run going on, or what the last one did
  QProgressBar* progress_;  // the volumes of the run going on
  QElapsedTimer statusPainted_;  // since the status bar was last drawn during a run

  bool applying_ = false;
  bool quitPosted_ = false;
  bool arrangePending_ = false;  // ArrangeMinimized waits for the event loop
  QPoint dragStart_;  // where the panel was grabbed, in the panel
};

}  // namespace korva
