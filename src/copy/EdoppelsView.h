// The false-duplicates window "CopyErrors" on Qt: OK, Cancel and "Copy" side by side at the top
// left and the read-only memo DupErrors below them. TCopyErrors decides; the view is its host
// while it exists and shows the report modally when ShowReport asks.
#pragma once

#include <QDialog>

#include "copy/Edoppels.h"

class QPlainTextEdit;
class QPushButton;

namespace korva {

class TCopyErrorsView : public QDialog, public TCopyErrorsHost {
  Q_OBJECT
 public:
  // Becomes report's host and shows its lines; report must outlive the view (the view hands the
  // report back to its default host when it goes).
  explicit TCopyErrorsView(TCopyErrors& report, QWidget* parent = nullptr);
  ~TCopyErrorsView() override;

  // TCopyErrorsHost
  void Changed() override;
  void ShowModal() override;
  void Close() override;

  QPlainTextEdit* DupErrors() const { return memo_; }
  QPushButton* OKButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* CopyButton() const { return copy_; }
  // The memo's selected text as the engine takes it (Windows-1252, lines ended by CR LF).
  std::string SelectedText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Fills the memo with the report's lines when they changed since it was last filled.
  void Apply();

  TCopyErrors& report_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* copy_;
  QPlainTextEdit* memo_;
  bool stale_ = true;  // the memo does not show the report's lines yet
};

}  // namespace korva
