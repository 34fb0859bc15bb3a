// The docket question "Please supply Docket and Filing date" on Qt: a modal dialog with the
// company in its Pipeline label, "Docket:" with DocketField, "Filing Date" with FilingDateField
// (MMDDYY), OK and Cancel. The dialog is made once per import and kept until the import ends, so
// that its boxes still hold what was typed for an earlier company of the same filing.
#pragma once

#include <memory>

#include "editing/Type0dlg.h"

class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace korva {

class TType0DialogView : public DocketQuestion {
 public:
  // Dialogs are parented to parent (may be none).
  explicit TType0DialogView(QWidget* parent = nullptr);
  ~TType0DialogView() override;

  // Shows the question modally: the two texts after OK, nullopt after Cancel or closing.
  std::optional<DocketAnswer> AskDocket(const std::string& pipeline) override;
  // A new import gets a new dialog; the end of the import lets it go.
  void BeginImport() override;
  void EndImport() override;

  // The dialog while the question is shown, none otherwise (tests answer it through Pipeline,
  // DocketField, FilingDateField, OKBtn and CancelBtn).
  QDialog* Dialog() const { return showing_ ? dialog_.get() : nullptr; }
  int Shown() const { return shown_; }

 private:
  void Make();

  QWidget* parent_;                  // parent of the dialogs
  std::unique_ptr<QDialog> dialog_;  // the dialog of the import, made at its first question
  QLabel* pipeline_ = nullptr;
  QLineEdit* docket_ = nullptr;
  QLineEdit* date_ = nullptr;
  bool showing_ = false;             // the question is being shown
  int shown_ = 0;                    // questions shown
};

}  // namespace korva
