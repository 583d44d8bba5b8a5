/*
 * Lists a folder of pictures as the photo library, builds the picker's screen, and turns a chosen
 * file into images for the delegate. The folder comes from a setting or the data folder;
 * pictureNames keeps the regular files whose names end in a picture extension, sorted. loadView
 * makes a black bar with a title and Cancel over a scroll list with one button row per name, and
 * each row's tap calls pickPictureNamed with that name. A pick checks the name, the file's size
 * and the picture's header before decoding, then tells the delegate; cancel tells it too.
 */
#include "platform/ui/image_picker_controller.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/engine/picture_decoder.h"
#include "platform/engine/texture.h"
#include "platform/foundation/files.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

namespace fs = std::filesystem;

namespace ui {
namespace {

// Case-insensitive suffix match. The name must be longer than the extension, so "Cat.JPG" passes
// but ".png" alone does not.
bool isPictureName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".bmp"}) {
    std::string_view e(ext);
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

// Only the two library sources map to the folder; Camera never does.
bool isLibrary(ImagePickerControllerSourceType type) {
  return type == ImagePickerControllerSourceType::PhotoLibrary ||
         type == ImagePickerControllerSourceType::SavedPhotosAlbum;
}

// The largest centred square of a picture, as a new picture; null when it cannot be made.
std::shared_ptr<Image> centredSquare(SDL_Surface* picture) {
  // The shorter side sets the square: a 300×200 picture gives side 200 and a source rectangle
  // starting at x 50, y 0.
  const int side = std::min(picture->w, picture->h);
  SDL_Surface* square = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!square) return nullptr;
  SDL_Rect from{(picture->w - side) / 2, (picture->h - side) / 2, side, side};
  // With no blending, the source pixels and their alpha replace the new surface's zeroed pixels
  // instead of being blended over them.
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(picture, &from, square, nullptr);
  return Image::imageWithTexture(engine::Texture::createWithSurface(square, ""));
}

}  // namespace

fs::path ImagePickerController::pictureFolder() {
  std::string setting = foundation::Settings::shared().string("PicturesFolder");
  return setting.empty() ? foundation::paths::dataDir() / "Pictures" : fs::path(setting);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
  if (!isLibrary(type)) return false;
  std::error_code ec;
  // Available exactly when the folder can be opened for listing; a missing path or a plain file
  // sets the error.
  fs::directory_iterator it(pictureFolder(), ec);
  return !ec;
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerControllerSourceType type) {
  if (!isSourceTypeAvailable(type)) return {};
  return {kMediaTypeImage};
}

std::vector<std::string> ImagePickerController::pictureNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // A listing error ends the loop quietly, keeping the names gathered so far; an entry whose type
  // cannot be read counts as no regular file.
  for (fs::directory_iterator it(pictureFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    std::string name = it->path().filename().string();
    if (it->is_regular_file(fileError) && isPictureName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ImagePickerController::setSourceType(ImagePickerControllerSourceType type) {
  // An unavailable type is ignored and the previous source stays.
  if (isSourceTypeAvailable(type)) source_ = type;
}

bool ImagePickerController::pickPictureNamed(const std::string& name) {
  // Only a plain name of a picture in the folder, never a path.
  if (!foundation::files::isSafeFileName(name) || !isPictureName(name)) return false;
  const fs::path file = pictureFolder() / name;
  std::error_code ec;
  // The error is tested after file_size too, so a failure of either call refuses the file. The
  // limit is 16 << 20 = 16,777,216 bytes.
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxFileBytes || ec) {
    foundation::log::logf("picture \"%s\" not picked: missing, not a file or over %zu bytes", name.c_str(),
                          kMaxFileBytes);
    return false;
  }
  auto bytes = foundation::files::read(file);
  if (!bytes) return false;
  SDL_Surface* picture = engine::decodePicture(bytes->data(), bytes->size(), "a picture of the picture folder");
  if (!picture) return false;
  ImagePickerMediaInfo info;
  // The square is cut from the decoded surface before that surface is handed to the original's
  // texture.
  if (allowsEditing_) info.editedImage = centredSquare(picture);
  info.originalImage = Image::imageWithTexture(engine::Texture::createWithSurface(picture, ""));
  if (!info.originalImage) return false;
  // Holds the picker alive while the delegate runs, since the delegate may dismiss it and drop its
  // last reference; the picker must be owned by a shared_ptr.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->imagePickerController_didFinishPickingMediaWithInfo(*this, info);
  return true;
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::loadView() {
  const Rect app = Window::shared().applicationFrame();
  // Made at the screen's size; a popover shows it narrower, so its parts follow the width.
  auto root = View::create(Rect(Point(), app.size));
  root->setBackgroundColor(Color{255, 255, 255, 255});
  auto bar = View::create(Rect(0, 0, app.size.width, kRowHeight));
  bar->setBackgroundColor(Color{0, 0, 0, 255});
  bar->setAutoresizingMask(AutoresizingFlexibleWidth);
  // Inset 80 points on each side, leaving room for the Cancel button.
  auto title = Label::create(Rect(80, 0, app.size.width - 160, kRowHeight), "Photos");
  title->setTextColor(Color{255, 255, 255, 255});
  title->setBackgroundColor(Color{0, 0, 0, 0});
  title->setTextAlignment(TextAlignment::Center);
  title->setAutoresizingMask(AutoresizingFlexibleWidth);
  bar->addSubview(title);
  // Ends 5 points from the right edge (width − 75 + 70); the flexible left margin keeps it there
  // when the width changes.
  auto cancelButton = Button::create(Rect(app.size.width - 75, 7, 70, 30), "Cancel");
  // White on the black bar, as the title is (a plain button's title is black).
  cancelButton->setTitleColor_forState(Color{255, 255, 255, 255}, ControlStates::Normal);
  cancelButton->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
  cancelButton->addTarget_action_forControlEvents(
      this, [this](Control&) { cancel(); }, ControlEvent::TouchUpInside);
  bar->addSubview(cancelButton);

  auto list = ScrollView::create(Rect(0, kRowHeight, app.size.width, app.size.height - kRowHeight));
  list->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  const auto names = pictureNames();
  for (size_t i = 0; i < names.size(); ++i) {
    // Row i's top is 44·i in the list, which itself starts 44 points down, so the third row (i =
    // 2) sits at 132 in the picker's view.
    auto row = Button::create(Rect(0, kRowHeight * float(i), app.size.width, kRowHeight), names[i]);
    row->setTitleColor_forState(Color{0, 0, 0, 255}, ControlStates::Normal);
    row->setAutoresizingMask(AutoresizingFlexibleWidth);
    row->addTarget_action_forControlEvents(
        this, [this, name = names[i]](Control&) { pickPictureNamed(name); }, ControlEvent::TouchUpInside);
    list->addSubview(row);
  }
  // With no pictures the content height is zero and the "No Photos" label fills the first row's
  // place.
  list->setContentSize(Size(app.size.width, kRowHeight * float(names.size())));
  if (names.empty()) {
    auto none = Label::create(Rect(0, 0, app.size.width, kRowHeight), "No Photos");
    none->setTextAlignment(TextAlignment::Center);
    none->setAutoresizingMask(AutoresizingFlexibleWidth);
    list->addSubview(none);
  }
  root->addSubview(bar);
  root->addSubview(list);
  setView(root);
}

}  // namespace ui
