// The pieces that show an engine window's list in a QListView: a model that asks the engine for
// its line count and texts, and a delegate that lets the engine draw each line on a QtCanvas
// (the owner-drawn lists).
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>

#include <functional>
#include <string>

#include "platform/Canvas.h"

namespace korva {

class EngineListModel : public QAbstractListModel {
 public:
  using CountFn = std::function<int()>;
  using TextFn = std::function<std::string(int)>;
  EngineListModel(CountFn count, TextFn text, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The font of the plain style's lines.
  void SetFont(const QFont& font) { font_ = font; }

  // Re-reads the engine's line count: a new count resets the model. (The view repaints its
  // lines itself; texts are read as they are drawn.)
  void Refresh();

 private:
  CountFn count_;
  TextFn text_;
  int rows_ = 0;  // the line count the view knows
  QFont font_;
};

class CanvasDelegate : public QStyledItemDelegate {
 public:
  // draw(canvas, row, rect, selected, listHeight) draws a line; fancy() tells whether lines are
  // owner-drawn (otherwise the standard drawing); height() is the item height.
  using DrawFn = std::function<void(Canvas&, int, const Rect&, bool, int)>;
  CanvasDelegate(DrawFn draw, std::function<bool()> fancy, std::function<int()> height,
                 QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The width of a line (the list scrolls sideways when it is narrower); unset: the width of
  // the line's text in the standard drawing.
  void SetLineWidth(std::function<int()> width) { width_ = std::move(width); }
  // True while a line is being drawn: engine notifications then wait for the event loop.
  bool Painting() const { return painting_; }

 private:
  DrawFn draw_;
  std::function<bool()> fancy_;
  std::function<int()> height_;
  std::function<int()> width_;
  mutable bool painting_ = false;
};

}  // namespace korva
