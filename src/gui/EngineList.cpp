/*
 * Serves a list view from callbacks into the engine. The model hands out a cached row count but
 * fetches a row's text when the view asks for it, so only a new count has to go through Refresh.
 * On each paint the delegate asks whether to use the standard drawing, which reads the model, or
 * to pass the line to the draw callback.
 */
#include "gui/EngineList.h"

#include <QAbstractItemView>
#include <QPainter>

#include "gui/QtCanvas.h"

namespace korva {

EngineListModel::EngineListModel(CountFn count, TextFn text, QObject* parent)
    : QAbstractListModel(parent), count_(std::move(count)), text_(std::move(text)) {
  rows_ = count_();
}

int EngineListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant EngineListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::DisplayRole) return QtCanvas::ToQString(text_(index.row()));
  if (role == Qt::FontRole) return font_;
  return {};
}

void EngineListModel::Refresh() {
  const int rows = count_();
  if (rows != rows_) {
    // The count changes between the two reset calls, so the view meets the new rowCount together
    // with the reset.
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }
}

CanvasDelegate::CanvasDelegate(DrawFn draw, std::function<bool()> fancy, std::function<int()> height,
                               QObject* parent)
    : QStyledItemDelegate(parent), draw_(std::move(draw)), fancy_(std::move(fancy)), height_(std::move(height)) {}

void CanvasDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!fancy_()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QRect r = option.rect;
  int listHeight = r.bottom();
  if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) listHeight = view->viewport()->height();
  painter->save();
  painting_ = true;
  // QRect's right() and bottom() are the last pixels inside, and the edges passed on lie one past
  // them: left 0 and width 100 give right() 99, passed as 100.
  QtCanvas canvas(*painter, Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  draw_(canvas, index.row(), Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
        option.state & QStyle::State_Selected, listHeight);
  painting_ = false;
  painter->restore();
}

QSize CanvasDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  s.setHeight(height_());
  if (width_) s.setWidth(width_());
  return s;
}

}  // namespace korva
