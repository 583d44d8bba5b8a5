#pragma once
// The image picker. On Linux the photo library is a folder of pictures: the setting
// "PicturesFolder", else the data folder's "Pictures/"; there is no camera. The picker's screen
// lists the folder's pictures (".png", ".jpg", ".jpeg", ".gif", ".bmp", file names sorted), one
// row of kRowHeight points each (row i's top at kRowHeight * (i + 1) in the picker's view) under a
// bar of the same height with a Cancel button at its right, so a headless script picks with a tap.
//
// Choosing a picture tells the delegate didFinishPickingMediaWithInfo with the original picture
// and, when editing is allowed, the edited one: the largest centred square of it (what the
// platform's crop box starts with). Cancel tells imagePickerControllerDidCancel. The owner
// dismisses the picker in both cases. Tests pick with pickPictureNamed().
//
// The pictures come from outside the program: each is read only when chosen, files over
// kMaxFileBytes are refused, and the picture's header is checked (a side over
// engine::kMaxPictureSide is refused) before it is decoded.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

class Image;
class ImagePickerController;

// The platform's source codes.
enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

inline constexpr const char* kMediaTypeImage = "public.image";

// What a pick gives (the platform's information dictionary).
struct ImagePickerMediaInfo {
  std::string mediaType = kMediaTypeImage;
  std::shared_ptr<Image> originalImage;
  std::shared_ptr<Image> editedImage;  // null unless editing is allowed
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerController_didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                   const ImagePickerMediaInfo& info) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public ViewController {
 public:
  static constexpr float kRowHeight = 44;
  static constexpr size_t kMaxFileBytes = 16u << 20;

  static std::shared_ptr<ImagePickerController> create() { return std::make_shared<ImagePickerController>(); }

  // The photo library and the saved-photos album are the picture folder (available when it is
  // a folder that can be listed); the camera never is.
  static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
  // {kMediaTypeImage} for an available source, else none.
  static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerControllerSourceType type);
  static std::filesystem::path pictureFolder();
  // The picture files of the folder, by name.
  static std::vector<std::string> pictureNames();

  ImagePickerControllerSourceType sourceType() const { return source_; }
  // Only an available source is taken (the platform raises for another; this keeps the old one).
  void setSourceType(ImagePickerControllerSourceType type);
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  // Held weakly.
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

  // Chooses the picture of that file name as the player would; false (and nothing told) for a
  // name that is not a picture of the folder or a picture that cannot be read.
  bool pickPictureNamed(const std::string& name);
  // The Cancel button.
  void cancel();

  void loadView() override;

 private:
  ImagePickerControllerSourceType source_ = ImagePickerControllerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace ui
