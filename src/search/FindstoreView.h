// The "Find in store" window on Qt: the phrase box with Find and Stop, the status line and the hit
// list (volume, sheet, line, text). TFindInStore decides what shows.
#pragma once

#include <QWidget>

#include "search/Findstore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace korva {

class TFindInStoreView : public QWidget, public TFindInStoreHost {
  Q_OBJECT
 public:
  explicit TFindInStoreView(TFindInStore& window, QWidget* parent = nullptr);
  ~TFindInStoreView() override;

  void Changed() override;
  // Room for a hit's sheet, line number and some of its text; the least still shows the phrase
  // box, the buttons and a few hits.
  QSize sizeHint() const override { return QSize(760, 420); }
  QSize minimumSizeHint() const override { return QSize(380, 220); }

  QLineEdit* PhraseBox() const { return phrase_; }
  QPushButton* FindButton() const { return findBtn_; }
  QTreeWidget* HitList() const { return hits_; }
  QLabel* Status() const { return status_; }

 private:
  TFindInStore& window_;
  QLineEdit* phrase_;
  QPushButton* findBtn_;
  QPushButton* stopBtn_;
  QLabel* status_;
  QTreeWidget* hits_;
  size_t shownHits_ = static_cast<size_t>(-1);  // hits in the list as last filled
  const void* shownFirst_ = nullptr;            // the first hit's sheet as last filled
};

}  // namespace korva
