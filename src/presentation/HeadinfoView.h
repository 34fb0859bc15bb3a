// The header info window "Sheet Header Info" on Qt: labels and panels of the current sheet's
// filing facts, Previous, Next and Exit. THdrInfo decides what shows.
#pragma once

#include <QWidget>

#include "presentation/Headinfo.h"

class QFrame;
class QLabel;
class QPushButton;

namespace korva {

class THdrInfoView : public QWidget, public THdrInfoHost {
  Q_OBJECT
 public:
  explicit THdrInfoView(THdrInfo& info, QWidget* parent = nullptr);
  ~THdrInfoView() override;

  // THdrInfoHost
  void Changed() override { Apply(); }
  // Tall enough for every panel, and at least as wide as its longest caption and field.
  QSize sizeHint() const override;
  void ShowWindow() override;
  void HideWindow() override;

  THdrInfo* Info() { return info_; }
  // The engine half goes: the window no longer refers to it (it is deleted soon after).
  void Detach();
  // The label showing a fact, by its control name ("SheetNo", "EffectiveDate", "Issuer", ...).
  QLabel* Field(const QString& name) const;
  QFrame* Panel(const QString& name) const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Apply();

  THdrInfo* info_;  // the engine half; none once detached
  QPushButton* upBtn_;
  QPushButton* downBtn_;
  QPushButton* exitBtn_;
};

}  // namespace korva
