// The verification-failures window "Verification failures" on Qt: FlawList, the counter and the
// Buttons panel with "Save" and OK. TverifyW decides; TverifyWView is a TverifyW whose hooks show
// that state in a dialog.
//
// The window is a top-level QDialog over the main window rather than an MDI child: it shows
// itself without modality while a Verify run checks the volumes (coming to the front after each
// one) and modally at the run's end. Qt makes only top-level windows modal; an MDI child cannot
// keep the user out of the other windows.
#pragma once

#include <QDialog>
#include <QPointer>

#include "copy/Verifier.h"

class QLabel;
class QListView;
class QPushButton;
class QWidget;

namespace korva {

class EngineListModel;
class TverifyWView;

// The dialog of a TverifyWView. It lives as long as its engine half or its parent, whichever
// goes first.
class TverifyWDialog : public QDialog {
  Q_OBJECT
 public:
  TverifyWDialog(TverifyWView& window, QWidget* parent);

  QListView* FlawList() const { return flawList_; }
  QLabel* Counter() const { return counter_; }
  QWidget* Buttons() const { return buttons_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* OKButton() const { return ok_; }

  // Shows the engine's lines, counter, caption and buttons.
  void Apply();
  // The engine half is going: nothing of it is used any more.
  void Detach() { window_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TverifyWView* window_;  // the engine half; none after Detach
  EngineListModel* model_;
  QListView* flawList_;
  QLabel* counter_;
  QWidget* buttons_;  // the Buttons panel
  QPushButton* save_;
  QPushButton* ok_;
};

class TverifyWView : public TverifyW {
 public:
  // The window over the main window parent (may be none); ctx must outlive it.
  TverifyWView(AppContext& ctx, QWidget* parent);
  ~TverifyWView() override;

  // The dialog; none once its parent has destroyed it.
  TverifyWDialog* Dialog() const { return dialog_; }

 protected:
  void Changed() override;
  void BringToFront() override;
  void ShowModal() override;

 private:
  QPointer<TverifyWDialog> dialog_;
};

}  // namespace korva
