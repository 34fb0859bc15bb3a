// The sheet list window "Tariff Sheet List" on Qt: the list (owner-drawn by the engine in the
// fancy style), its buttons and labels, and its menus. Everything it shows comes from THdrForm.
#pragma once

#include <QWidget>

#include "selection/Gethdrs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenuBar;
class QPushButton;
class QAction;

namespace korva {

class EngineListModel;
class CanvasDelegate;
class TFilePrintDialogPort;
class TFormPrinter;

class THdrFormView : public QWidget, public THdrFormHost {
  Q_OBJECT
 public:
  explicit THdrFormView(THdrForm& form, QWidget* parent = nullptr);
  ~THdrFormView() override;

  // THdrFormHost
  void Changed() override;
  void ShowWindow(WindowShow show) override;
  void SetSizingCursor(bool on) override;
  void ShowEditForm(TEditForm& form) override;
  bool ShowNotes(TNoteDialog& dialog) override;

  // The dialog of "Print to File" (not owned).
  void SetFilePrintDialog(TFilePrintDialogPort* dialog) { printDialog_ = dialog; }
  // The printer of "Print Form Image" (not owned; null, the default: the standard print dialog).
  void SetFormPrinter(TFormPrinter* printer) { formPrinter_ = printer; }
  QListView* List() const { return list_; }
  // The "As of" date box and File|"History".
  QLineEdit* AsOfBox() const { return asOfBox_; }
  QAction* HistoryAction() const { return history_; }
  THdrForm& Form() { return form_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // File|"Print Form Image": prints the window's picture. Enabled only in guru mode.
  QAction* PrintFormImageAction() const { return printFormImage_; }
  void PrintFormImageClick();
  // Find|"in Text": the find dialog, then the text search from the current sheet.
  void inText1Click();

  // The smallest size of the window: the browse buttons and their labels fit without overlapping.
  static constexpr int kMinimumWidth = 372;
  static constexpr int kMinimumHeight = 220;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply();
  // The list takes the engine's list font when it changed; the items take its height.
  void ApplyListFont();
  void Relayout();
  void SyncSelectionToEngine();
  // widestLine_ for the lines and font as they are now (measured again only when they change).
  void MeasureLines();

  THdrForm& form_;
  TFilePrintDialogPort* printDialog_ = nullptr;
  TFormPrinter* formPrinter_ = nullptr;  // the printer of "Print Form Image"; null: the standard one
  QMenuBar* menu_;
  QAction* history_ = nullptr;
  QLabel* asOfLabel_ = nullptr;
  QLineEdit* asOfBox_ = nullptr;
  QListView* list_;
  EngineListModel* model_;
  CanvasDelegate* delegate_;
  QLabel* sheetName_;
  QLabel* copyMode_;
  QLabel* countBox_;
  QLabel* tstDates_;
  QPushButton* abbrevBtn_;
  QPushButton* allBtn_;
  QPushButton* enough_;
  QPushButton* goBtn_;
  QGroupBox* browseBtns_;
  QLabel* badStuff_;
  QLabel* sheetStatus_;
  QLabel* textIdType_;
  QPushButton* haltSrch_;
  QPushButton* noteBtn_;
  QPushButton* multiBtn_;
  QPushButton* infoBtn_;
  QPushButton* plainBtn_;
  QGroupBox* dirPickBox_;
  QLabel* printFileName_;
  QLabel* sheetCounter_;
  QAction* editMenu_ = nullptr;
  QAction* printFormImage_ = nullptr;
  QAction* complexFind_ = nullptr;
  Font appliedFont_{"Courier New", 9, kFontNormal, colors::kBlack};  // the list's font as shown
  int widestLine_ = 0;      // the width of the widest line in the list's font, in bold
  int measuredCount_ = -1;  // the line count, their characters and the font widestLine_ was
  size_t measuredChars_ = 0;  // measured for
  Font measuredFont_;
  bool applying_ = false;  // the view is being set from the engine
  bool pending_ = false;   // an Apply waits for the event loop
  QString lastPhrase_;     // the find dialog's phrase of the last search
};

}  // namespace korva
