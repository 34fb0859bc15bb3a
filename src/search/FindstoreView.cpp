#include "search/FindstoreView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/QtCanvas.h"
#include "platform/CodePage.h"

namespace korva {

namespace {
QString Q(const std::string& s) { return QtCanvas::ToQString(s); }
}  // namespace

TFindInStoreView::TFindInStoreView(TFindInStore& window, QWidget* parent) : QWidget(parent), window_(window) {
  setWindowTitle(Q(TFindInStore::kCaption));
  auto* top = new QHBoxLayout;
  phrase_ = new QLineEdit(this);
  phrase_->setToolTip("The words to find: the first one whole, the others may be the start of a word");
  findBtn_ = new QPushButton("Find", this);
  findBtn_->setDefault(true);
  stopBtn_ = new QPushButton("Stop", this);
  top->addWidget(phrase_, 1);
  top->addWidget(findBtn_);
  top->addWidget(stopBtn_);
  status_ = new QLabel(this);
  hits_ = new QTreeWidget(this);
  hits_->setColumnCount(4);
  hits_->setHeaderLabels({"Volume", "Sheet", "Line", "Text"});
  hits_->setRootIsDecorated(false);
  hits_->setUniformRowHeights(true);
  hits_->setToolTip("Double-click a line to show its sheet");
  QFont courier("Courier New");
  courier.setStyleHint(QFont::TypeWriter);
  courier.setPixelSize(12);
  hits_->setFont(courier);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(status_);
  layout->addWidget(hits_, 1);

  auto find = [this] { window_.FindBtnClick(Utf8ToWin1252(phrase_->text().toStdString())); };
  connect(findBtn_, &QPushButton::clicked, this, find);
  connect(phrase_, &QLineEdit::returnPressed, this, find);
  connect(stopBtn_, &QPushButton::clicked, this, [this] { window_.StopBtnClick(); });
  connect(hits_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { window_.HitDoubleClick(hits_->indexOfTopLevelItem(item)); });

  resize(760, 420);
  window_.SetHost(this);
  Changed();
}

TFindInStoreView::~TFindInStoreView() { window_.SetHost(nullptr); }

void TFindInStoreView::Changed() {
  status_->setText(Q(window_.StatusText()));
  findBtn_->setEnabled(!window_.Running());
  stopBtn_->setEnabled(window_.Running());
  const auto& hits = window_.Hits();
  const void* first = hits.empty() ? nullptr : hits.front().sheet.get();
  if (hits.size() == shownHits_ && first == shownFirst_) return;
  shownHits_ = hits.size();
  shownFirst_ = first;
  hits_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(hits.size()));
  for (size_t i = 0; i < hits.size(); ++i) {
    QStringList columns;
    for (const std::string& c : window_.HitColumns(static_cast<int>(i))) columns << Q(c);
    // The volume line pads its company name and volume out to columns, and a sheet's line is
    // often indented or centred: shown as they are, the blanks take the room and both are cut
    // to nothing. The whole texts go into the tooltips.
    QStringList shown = columns;
    if (shown.size() > 0) shown[0] = shown[0].simplified();
    if (shown.size() > 3) shown[3] = shown[3].trimmed();
    auto* item = new QTreeWidgetItem(shown);
    for (int c = 0; c < columns.size(); ++c) item->setToolTip(c, columns[c]);
    items << item;
  }
  hits_->addTopLevelItems(items);
  for (int c = 0; c < 3; ++c) hits_->resizeColumnToContents(c);
  // The volume line is long: its company name and volume are what tell the hits apart. The
  // sheet's caption is cut as well, so that the line found keeps most of the room.
  hits_->setColumnWidth(0, std::min(hits_->columnWidth(0), 260));
  hits_->setColumnWidth(1, std::min(hits_->columnWidth(1), 220));
}

}  // namespace korva
