/*
 * Lets the player pick a public avatar from a table with one section per category. Each section
 * has one row that lays out one button per avatar in a grid. The picker keeps a single button per
 * avatar and hands it to any row that shows that avatar. When a row is about to appear, its
 * buttons without a picture start a download over their own connection. The result is decoded in
 * the background, and then the button is enabled and redrawn. A tap goes through the button's weak
 * delegate to the picker, which moves the selection mark and calls the derived screen's hook.
 */
#include "wrapper/lumo/main/LumoPublicAvatarPicker.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/texture.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "wrapper/lumo/core/LumoManager.h"
#include "wrapper/lumo/core/image/LumoImage.h"
#include "wrapper/lumo/model/LumoPublicAvatars.h"

namespace lumo {

namespace {

constexpr int kPerLine = 4;
constexpr float kPitch = 79, kSide = 75, kInset = 4;

struct Rgba {
  uint8_t r, g, b, a;
};

// Straight alpha over an ARGB pixel.
uint32_t over(uint32_t dst, Rgba src) {
  // a is the source alpha (0–255) and na is its complement; each output channel is a weighted sum
  // divided by 255.
  const uint32_t a = src.a, na = 255 - a;
  // The sum is at most 255 × 255, so each result fits in a byte. For example, s = 128, a = 64 over
  // d = 0 gives 8192 / 255 = 32.
  auto ch = [&](int shift, uint8_t s) { return (s * a + ((dst >> shift) & 0xFF) * na) / 255; };
  const uint32_t da = dst >> 24;
  // The destination alpha is kept in proportion to na. For example, a = 64 over an opaque pixel
  // gives 64 + 255 × 191 / 255 = 255.
  const uint32_t outA = a + da * na / 255;
  return (outA << 24) | (ch(16, src.r) << 16) | (ch(8, src.g) << 8) | ch(0, src.b);
}

// Returns the localized string for the key, or the key itself when there is no manager.
std::string text(const std::string& key) {
  auto manager = LumoManager::shared();
  return manager ? manager->stringWithCurrentLanguageForKey(key) : key;
}

}  // namespace

// ---------------------------------------------------------------- LumoPublicAvatarView

// The connection holds its delegates; this one reaches the button only while it lives.
class LumoPublicAvatarView::ConnectionEnd : public LumoConnectionDelegate {
 public:
  explicit ConnectionEnd(LumoPublicAvatarView* view) : view_(view) {}
  // Called from the button's destructor, so a completion that arrives later is dropped rather than
  // reaching a destroyed button.
  void forget() { view_ = nullptr; }
  void responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) override {
    if (view_) view_->responseComplete_error(connection, error);
  }

 private:
  LumoPublicAvatarView* view_;
};

// The button is created through make_shared, because responseComplete_error and the picker's
// selection call shared_from_this on it.
std::shared_ptr<LumoPublicAvatarView> LumoPublicAvatarView::viewWithFrame(const ui::Rect& frame) {
  return std::make_shared<LumoPublicAvatarView>(frame);
}

LumoPublicAvatarView::LumoPublicAvatarView(const ui::Rect& frame) : ui::Button(frame) {
  setAction([this] { onReleased(); });
  setDefaultAvatarImage();
  // The connection starts with no URL; setAvatar gives it the avatar's URL.
  connection_ = LumoConnection::connectionWithURL_param(std::nullopt, nullptr);
  end_ = std::make_shared<ConnectionEnd>(this);
  connection_->addDelegate(end_);
}

LumoPublicAvatarView::~LumoPublicAvatarView() {
  // forget runs before the delegate is removed and the request cancelled, so nothing raised during
  // those calls reaches this button.
  end_->forget();
  connection_->removeDelegate(end_.get());
  connection_->cancel();
}

void LumoPublicAvatarView::setDefaultAvatarImage() {
  // A button stays disabled with this picture until setAvatar sees a thumbnail or a download
  // finishes.
  setImage_forState(LumoImage::imageNamed(std::string("friend_searchLumoIcon.png")), ui::ControlStates::Normal);
  setEnabled(false);
}

void LumoPublicAvatarView::setAvatar(std::shared_ptr<LumoPublicAvatar> avatar) {
  avatar_ = std::move(avatar);
  // The URL follows the avatar and becomes empty when the avatar is null. Without a thumbnail, the
  // button keeps its current picture and enabled state.
  connection_->setUrl(avatar_ ? avatar_->url() : std::nullopt);
  if (avatar_ && avatar_->thumbnail()) {
    setEnabled(true);
    onSelected();
  }
}

void LumoPublicAvatarView::setSelected(bool selected) {
  // Returns early when the state is unchanged, so the framed pictures are not rebuilt.
  if (selected == isSelected()) return;
  ui::Button::setSelected(selected);
  onSelected();
}

void LumoPublicAvatarView::onSelected() {
  // The same picture is set for the Normal and Selected states, so the look follows isSelected()
  // through getViewImage. Without a thumbnail, both states get no picture.
  const auto picture = getViewImage(isSelected());
  setImage_forState(picture, ui::ControlStates::Normal);
  setImage_forState(picture, ui::ControlStates::Selected);
}

std::shared_ptr<ui::Image> LumoPublicAvatarView::getViewImage(bool selected) const {
  const auto thumbnail = avatar_ ? avatar_->thumbnail() : nullptr;
  SDL_Surface* source = thumbnail && thumbnail->texture() ? thumbnail->texture()->surface() : nullptr;
  if (!source) return nullptr;
  // Draws on a fresh ARGB8888 copy, so the thumbnail's own surface keeps its pixels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // With blending off, the blit copies the source's alpha instead of blending it over the new
  // surface's zeroed pixels.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(source, nullptr, surface, nullptr);
  // Selected: a light blue wash and a blue frame; else a faint grey frame. The frame is stroked
  // on the picture's edge, so half of its width falls inside.
  const Rgba fill = selected ? Rgba{128, 128, 255, 64} : Rgba{0, 0, 0, 0};
  const Rgba stroke = selected ? Rgba{64, 64, 255, 192} : Rgba{64, 64, 64, 64};
  SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    // Rows are addressed by pitch, which may be wider than w × 4 bytes.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // The frame is one pixel wide. Edge pixels receive the wash first and then the stroke.
      const bool edge = x == 0 || y == 0 || x == surface->w - 1 || y == surface->h - 1;
      // When unselected, the fill's alpha is 0, so the wash is skipped.
      if (fill.a) row[x] = over(row[x], fill);
      if (edge) row[x] = over(row[x], stroke);
    }
  }
  SDL_UnlockSurface(surface);
  return ui::Image::imageWithTexture(engine::Texture::createWithSurface(surface));
}

void LumoPublicAvatarView::onReleased() {
  // The picker is held weakly, so a tap after the picker is gone does nothing.
  auto d = delegate_.lock();
  if (!d) return;
  d->onPublicAvatarViewSelected_category(*this, category_);
}

bool LumoPublicAvatarView::downloadAvatarImage() {
  if (downloading_) return false;  // one request at a time
  // retries_ counts the current cycle's attempts. For example, from 0, two failed sends followed
  // by a successful one leave retries_ at 3. An error reply then allows one more attempt (4 ≤ 4).
  // If that attempt also fails, the counter reaches 5 and the cycle ends.
  while (++retries_ <= kAttemptsPerCycle) {
    if (connection_->sendRequest(kTimeoutSeconds)) {
      downloading_ = true;
      return true;
    }
  }
  // Resetting to 0 lets the next call, such as the next time the row is displayed, start a fresh
  // cycle of four attempts.
  retries_ = 0;
  downloading_ = false;
  return false;
}

void LumoPublicAvatarView::responseComplete_error(LumoConnection& connection, const std::optional<LumoError>& error) {
  if (error) {
    // The flag is cleared first; otherwise the guard in downloadAvatarImage would block the retry.
    downloading_ = false;
    downloadAvatarImage();  // the cycle's next attempt, if any is left
    return;
  }
  retries_ = 0;
  auto bytes = connection.takeData(*end_);
  // With no avatar or no data, the picture stays empty. The next willDisplay therefore starts
  // another download, while the button is enabled with its thumbnail.
  if (!avatar_ || !bytes) {
    if (avatar_) avatar_->setImage(nullptr);
    downloading_ = false;
    setEnabled(true);
    onSelected();
    return;
  }
  // A served picture may be large: it is decoded and fitted off the main thread, and the button
  // shows it when it is back (still downloading until then, so no second request goes out).
  std::weak_ptr<LumoPublicAvatarView> self = std::static_pointer_cast<LumoPublicAvatarView>(shared_from_this());
  ui::Image::imageWithDataInBackground(std::move(*bytes), ui::kSmallPictureSide,
                                       [self, avatar = avatar_](std::shared_ptr<ui::Image> image) {
                                         avatar->setImage(std::move(image));
                                         auto view = self.lock();
                                         if (!view) return;
                                         view->downloading_ = false;
                                         // If the button was given another avatar during decoding,
                                         // it is not enabled or redrawn for the old one.
                                         if (view->avatar_ != avatar) return;
                                         view->setEnabled(true);
                                         view->onSelected();
                                       });
}

// ---------------------------------------------------------------- LumoPublicAvatarCell

std::shared_ptr<LumoPublicAvatarCell> LumoPublicAvatarCell::create(const std::string& reuseIdentifier) {
  return std::make_shared<LumoPublicAvatarCell>(reuseIdentifier);
}

LumoPublicAvatarCell::LumoPublicAvatarCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  // Rows show no selection highlight; choosing happens through the buttons.
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

float LumoPublicAvatarCell::heightForAvatarCount(size_t count) {
  if (count == 0) return 0;
  // Rounds up to whole lines: 5 avatars give 2 lines, so 79 × 2 + 5 = 163.
  const size_t lines = (count + kPerLine - 1) / kPerLine;
  return kPitch * float(lines) + 5;
}

bool LumoPublicAvatarCell::initializeSubviews() {
  // A row without a category or a live delegate keeps its current buttons and reports false.
  if (!category_ || !delegate_.lock()) return false;
  // A reused cell drops the buttons it held for its previous category.
  resetSubviews();
  const size_t count = category_->count();
  for (size_t i = 0; i < count; ++i) {
    const ui::Rect frame(float(i % kPerLine) * kPitch + kInset, float(i / kPerLine) * kPitch + kInset, kSide, kSide);
    auto avatar = category_->avatarAtIndex(i);
    // A button from the picker keeps its state and only gets a new frame. Without a source, or
    // when the source returns none, a new button is created.
    auto button = source_ ? source_(avatar) : nullptr;
    if (button) button->setFrame(frame);
    else button = LumoPublicAvatarView::viewWithFrame(frame);
    button->setDelegate(delegate_);
    button->setCategory(category_);
    button->setAvatar(avatar);
    contentView()->addSubview(button);
    buttons_.push_back(button);
  }
  return true;
}

void LumoPublicAvatarCell::resetSubviews() {
  // A button that another row shows by now stays there.
  for (const auto& b : buttons_)
    if (b->superview() == contentView().get()) b->removeFromSuperview();
  buttons_.clear();
}

std::shared_ptr<LumoPublicAvatarView> LumoPublicAvatarCell::getSubview(size_t index) const {
  // An out-of-range index gives no button.
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

// ---------------------------------------------------------------- LumoPublicAvatarPicker

LumoPublicAvatarPicker::~LumoPublicAvatarPicker() = default;

void LumoPublicAvatarPicker::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  initUI_LumoPublicAvatarPicker();
}

void LumoPublicAvatarPicker::viewDidUnload() {
  ui::TableViewController::viewDidUnload();
  uninitUI_LumoPublicAvatarPicker();
}

void LumoPublicAvatarPicker::initUI_LumoPublicAvatarPicker() {
  setTitle(text("Public Avatar"));
  // The bar style is set only when the picker is inside a navigation controller.
  if (auto* nav = navigationController()) nav->navigationBar()->setBarStyle(ui::BarStyle::Black);
  auto table = tableView();
  table->setSeparatorColor(ui::Color{62, 62, 62, 255});
  table->setBackgroundColor(ui::Color{31, 31, 31, 255});
  // A clear 20-point footer adds space under the last section.
  auto footer = ui::View::create(ui::Rect(0, 0, 320, 20));
  footer->setBackgroundColor(ui::kClearColor);
  table->setTableFooterView(footer);
}

// Only the title is undone; the table's colours and footer stay.
void LumoPublicAvatarPicker::uninitUI_LumoPublicAvatarPicker() { setTitle(""); }

std::shared_ptr<LumoPublicAvatar> LumoPublicAvatarPicker::selectedAvatar() const {
  return selectedView_ ? selectedView_->avatar() : nullptr;
}

void LumoPublicAvatarPicker::onPublicAvatarViewSelected_category(LumoPublicAvatarView& view,
                                                                 const std::shared_ptr<LumoPublicAvatarCategory>& category) {
  // The old mark is cleared before the new one is set, so choosing the same button again clears it
  // and then marks it again.
  if (selectedView_) selectedView_->setSelected(false);
  selectedView_ = std::static_pointer_cast<LumoPublicAvatarView>(view.shared_from_this());
  selectedView_->setSelected(true);
  selectedCategory_ = category;
  onPublicAvatarViewSelected();
}

std::shared_ptr<LumoPublicAvatarCategory> LumoPublicAvatarPicker::categoryAt(int section) const {
  // A negative section or a missing catalogue gives no category.
  return avatars_ && section >= 0 ? avatars_->categoryAtIndex(size_t(section)) : nullptr;
}

int LumoPublicAvatarPicker::numberOfSectionsInTableView(ui::TableView&) {
  // Nothing shows until setShowAvatar(true) and a catalogue are both set.
  return showAvatar_ && avatars_ ? int(avatars_->categoryCount()) : 0;
}

int LumoPublicAvatarPicker::tableView_numberOfRowsInSection(ui::TableView&, int) { return showAvatar_ ? 1 : 0; }

std::optional<float> LumoPublicAvatarPicker::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto category = showAvatar_ ? categoryAt(path.section) : nullptr;
  // A missing category gives a height of 0. For example, 10 avatars take 3 lines, giving 242.
  return LumoPublicAvatarCell::heightForAvatarCount(category ? category->count() : 0);
}

std::optional<float> LumoPublicAvatarPicker::tableView_heightForHeaderInSection(ui::TableView&, int) {
  // 25 matches the height of the header view built below.
  return showAvatar_ ? 25.0f : 0.0f;
}

std::optional<std::string> LumoPublicAvatarPicker::tableView_titleForHeaderInSection(ui::TableView&, int section) {
  auto category = showAvatar_ ? categoryAt(section) : nullptr;
  if (!category) return std::nullopt;
  return category->name();
}

std::shared_ptr<ui::View> LumoPublicAvatarPicker::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  auto category = showAvatar_ ? categoryAt(section) : nullptr;
  if (!category) return nullptr;
  auto header = ui::ImageView::create(ui::Rect(0, 0, 320, 25),
                                      LumoImage::imageNamed(std::string("friend_header_gradation.png")));
  auto bar = ui::ImageView::create(LumoImage::imageNamed(std::string("common_redBar.png")));
  ui::Rect f = bar->frame();
  // The red bar is centred vertically in the 25-point header. For example, a bar 11 points high
  // sits at y = floor(14 / 2) = 7.
  f.origin = ui::Point(10, std::floor((25 - f.size.height) / 2));
  bar->setFrame(f);
  header->addSubview(bar);
  // The label starts at x = 17, to the right of the bar at x = 10.
  auto label = ui::Label::create(ui::Rect(17, 0, 303, 25), category->name());
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setFont(ui::Font::fontWithName_size("Helvetica", 12));
  label->setTextColor(ui::Color{255, 255, 255, 255});
  label->setBackgroundColor(ui::kClearColor);
  header->addSubview(label);
  return header;
}

std::shared_ptr<ui::TableViewCell> LumoPublicAvatarPicker::tableView_cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<LumoPublicAvatarCell>(
      tableView.dequeueReusableCellWithIdentifier(LumoPublicAvatarCell::kReuseIdentifier));
  if (!cell) cell = LumoPublicAvatarCell::create(LumoPublicAvatarCell::kReuseIdentifier);
  // Both the delegate and the button source reach the picker weakly, so a cell never keeps the
  // picker alive.
  cell->setDelegate(std::weak_ptr<LumoPublicAvatarViewDelegate>(
      std::static_pointer_cast<LumoPublicAvatarPicker>(shared_from_this())));
  std::weak_ptr<LumoPublicAvatarPicker> weak = std::static_pointer_cast<LumoPublicAvatarPicker>(shared_from_this());
  cell->setButtonSource([weak](const std::shared_ptr<LumoPublicAvatar>& avatar) -> std::shared_ptr<LumoPublicAvatarView> {
    auto self = weak.lock();
    return self ? self->buttonFor(avatar) : nullptr;
  });
  // The category is set before initializeSubviews, which needs it to build the buttons.
  cell->setCategory(categoryAt(path.section));
  cell->initializeSubviews();
  return cell;
}

std::shared_ptr<LumoPublicAvatarView> LumoPublicAvatarPicker::buttonFor(const std::shared_ptr<LumoPublicAvatar>& avatar) {
  if (!avatar) return nullptr;
  for (const auto& b : buttons_)
    if (b->avatar() == avatar) return b;
  // Buttons of avatars the catalogue no longer holds go.
  std::erase_if(buttons_, [this](const std::shared_ptr<LumoPublicAvatarView>& b) {
    const auto& a = b->avatar();
    auto registered = avatars_ && a && b->category() ? avatars_->findAvatar_fromCategory(a, b->category()) : nullptr;
    // A button is kept when the catalogue still returns its own avatar object for its category, or
    // when it is the selected button.
    return registered != a && b != selectedView_;
  });
  // The frame at the origin is temporary; the row gives each button its place in the grid.
  auto button = LumoPublicAvatarView::viewWithFrame(ui::Rect(0, 0, kSide, kSide));
  button->setAvatar(avatar);
  buttons_.push_back(button);
  return button;
}

void LumoPublicAvatarPicker::tableView_didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
  // Rows are deselected at once, since a row tap chooses nothing.
  tableView.deselectRowAtIndexPath_animated(path, false);
}

void LumoPublicAvatarPicker::tableView_willDisplayCell_forRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                         const ui::IndexPath&) {
  auto* row = dynamic_cast<LumoPublicAvatarCell*>(&cell);
  if (!row) return;
  for (size_t i = 0; i < row->numberOfSubviews(); ++i) {
    auto button = row->getSubview(i);
    // Only buttons whose avatar has no picture yet ask for one. A request already out makes
    // downloadAvatarImage return at once, so showing a row again sends no duplicate.
    if (button->avatar() && !button->avatar()->image()) button->downloadAvatarImage();
  }
}

}  // namespace lumo
