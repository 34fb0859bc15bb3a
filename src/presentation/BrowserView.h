// The sheet text viewer "Tariff Sheet Text" on Qt: the sheet's text in a fixed-pitch box inside a
// scroll box, the status, pitch and orientation labels, paging, the font dialog and the copy
// menu. TSheetDisplay decides what shows.
#pragma once

#include <QWidget>

#include "presentation/Browser.h"

class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace korva {

class TSheetDisplayView : public QWidget, public TSheetDisplayHost {
  Q_OBJECT
 public:
  explicit TSheetDisplayView(TSheetDisplay& display, QWidget* parent = nullptr);
  ~TSheetDisplayView() override;

  // TSheetDisplayHost
  void Changed() override;
  void ShowWindow(WindowShow show) override;

  TSheetDisplay& Display() { return display_; }
  QPushButton* DownButton() const { return downBtn_; }
  QPushButton* UpButton() const { return upBtn_; }
  QPushButton* PrintButton() const { return printBtn_; }
  QPushButton* ImageButton() const { return imageBtn_; }
  QPushButton* InfoButton() const { return infoBtn_; }
  QPushButton* ExitButton() const { return exitBtn_; }
  QPlainTextEdit* TextBox() const { return textBox_; }
  QMenu* CopyMenu() const { return copyMenu_; }
  QPushButton* CompareButton() const { return compareBtn_; }
  QPushButton* FontsButton() const { return fontsBtn_; }
  // " Font": the font dialog on the text box's font.
  void FontsBtnClick();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QListWidget* FindBox() const { return findBox_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Apply();
  // Places the buttons and labels in rows across the window; answers the text's top.
  int LayOutTopRow();
  // The rows on top, the text box's scroll box and the find list under them.
  void Relayout();

  TSheetDisplay& display_;
  QPushButton* exitBtn_;
  QPushButton* stopBtn_;
  QPushButton* upBtn_;
  QPushButton* downBtn_;
  QPushButton* fontsBtn_;
  QPushButton* printBtn_;
  QPushButton* imageBtn_;
  QPushButton* infoBtn_;
  QPushButton* compareBtn_;
  QLabel* status_;
  QLabel* orientation_;
  QLabel* cpi_;
  QLabel* printWidth_;   // printwidth (guru mode)
  QLabel* printHeight_;  // PrintHeight (guru mode)
  QScrollArea* scroller_;
  QPlainTextEdit* textBox_;
  QListWidget* findBox_;
  QMenu* copyMenu_;
  bool applying_ = false;
  bool findMenuOpen_ = false;  // the copy menu was opened over the find list
  int markedShown_ = -1;  // the marked line last applied
};

}  // namespace korva
