// The volume window "Tariff Volumes" on Qt: the owner-drawn, multi-select volume list, the total
// line, Enough!, the SpeedBox, the help panel and the font size panel. TFromDisplay decides.
#pragma once

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

#include "copy/Fromcode.h"

class QComboBox;
class QFrame;
class QLabel;
class QListView;
class QPushButton;
class QSpinBox;

namespace korva {

class TPrimeEditorView;

class EngineListModel;
class CanvasDelegate;

class TFromDisplayView : public QWidget, public TFromDisplayHost {
  Q_OBJECT
 public:
  explicit TFromDisplayView(TFromDisplay& display, QWidget* parent = nullptr);
  ~TFromDisplayView() override;

  // TFromDisplayHost
  void Changed() override;
  void ShowWindow(WindowShow show) override;
  void ScrollTo(int i) override;
  bool RunDocketPicker(TDocketPicker& picker) override;
  void ShowPrimeEditor(TPrimeEditor& editor) override;
  // The store-entry editor's window, from its first use.
  TPrimeEditorView* PrimeEditorWindow() const { return primeEditor_; }

  QListView* List() const { return list_; }
  TFromDisplay& Display() { return display_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The smallest size of the window: a few lines, the buttons on top and the total under them.
  static constexpr int kMinimumWidth = 360;
  static constexpr int kMinimumHeight = 160;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TPrimeEditorView* primeEditor_ = nullptr;  // the store-entry editor's window (a child)
  void Apply();
  void Relayout();
  void SyncMarksToEngine();

  TFromDisplay& display_;
  QListView* list_;
  EngineListModel* model_;
  CanvasDelegate* delegate_;
  QLabel* total_;
  QPushButton* enough_;
  QComboBox* speedBox_;
  QPushButton* helpBtn_;
  QPushButton* clearBtn_;
  QFrame* helpPanel_;
  QPushButton* okHelp_;
  QFrame* fontPanel_;
  QSpinBox* fontSize_;
  std::vector<std::string> appliedSpeedItems_;  // the SpeedBox's items as shown
  int appliedFontSize_ = 10;                     // the list's font size as shown
  bool applying_ = false;
  bool pending_ = false;
};

}  // namespace korva
