/*
 * Keeps a toolbar's item list and turns each item into a subview, then places them in a row.
 * Setting items rebuilds all views and subscribes to every item, so any item change rebuilds
 * again. Spaces get no view, and layout gives flexible spaces an equal share of the leftover
 * width.
 */
#include "platform/ui/toolbar.h"

namespace ui {

namespace {
constexpr float kMargin = 5;
}

std::shared_ptr<Toolbar> Toolbar::create(const Rect& frame) { return std::make_shared<Toolbar>(frame); }

Toolbar::Toolbar(const Rect& frame) : BarView(frame) {}

Toolbar::~Toolbar() {
  // The observer callbacks capture this, so they must be removed before the toolbar goes.
  for (auto& item : items_) item->removeObserver(this);
}

void Toolbar::setItems_animated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  for (auto& item : items_) item->removeObserver(this);
  items_.clear();
  for (auto& item : items)
    if (item) items_.push_back(std::move(item));
  for (auto& item : items_) item->addObserver(this, [this] { rebuild(); });
  rebuild();
}

View* Toolbar::viewForItem(size_t index) const { return index < views_.size() ? views_[index].get() : nullptr; }

void Toolbar::rebuild() {
  for (auto& v : views_)
    if (v) v->removeFromSuperview();
  views_.clear();
  for (const auto& item : items_) {
    std::shared_ptr<View> v;
    if (item->customView()) {
      v = item->customView();
    } else if (!item->isSpace()) {
      auto button = makeBarButton(item.get(), item->title());
      std::weak_ptr<BarButtonItem> weak = item;
      // Weak, so the button never keeps its item alive; a tap after the item is gone does nothing.
      button->setAction([weak] {
        if (auto i = weak.lock()) i->trigger();
      });
      v = button;
    }
    if (v) addSubview(v);
    views_.push_back(std::move(v));
  }
  layoutSubviews();
}

void Toolbar::layoutSubviews() {
  const Size size = bounds().size;
  float used = kMargin;
  int flexible = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
    else used += (views_[i] ? views_[i]->frame().size.width : item->width());
    used += kMargin;
  }
  // Width 320, two 60-point buttons around one flexible space: used is 140, so the space gets 180.
  const float share = flexible ? std::max(0.0f, size.width - used) / float(flexible) : 0;
  float x = kMargin;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (const auto& v = views_[i]) {
      Rect f = v->frame();
      v->setFrame(Rect(x, (size.height - f.size.height) / 2, f.size.width, f.size.height));
      x += f.size.width;
    } else {
      // Spaces have no view: a fixed space advances by its own width.
      x += item->systemItem() == BarButtonSystemItem::FlexibleSpace ? share : item->width();
    }
    x += kMargin;
  }
}

}  // namespace ui
