#pragma once
// Images for views: a decoded picture (shared with the engine's texture cache when it comes from
// the bundle), its size in points, and optional stretch caps.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/types.h"
#include "platform/foundation/value.h"

namespace engine {
class Texture;
}

namespace ui {

// The side, in pixels, downloaded avatars and icons are kept at: above the largest they are drawn
// (70 points, at two pixels a point).
inline constexpr int kSmallPictureSide = 256;

class Image {
 public:
  // A picture of the bundle by file name ("name.png"; "name" alone tries ".png"); null when the
  // bundle has no such picture or it cannot be decoded.
  static std::shared_ptr<Image> imageNamed(const std::string& name);
  // A picture file by path; null when it is missing or cannot be decoded.
  static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
  // A picture of a module's resource sub-bundle (a folder of the bundle such as "lumoResources"):
  // the name is cut at every "." (empty pieces dropped), the last piece is the file type and the
  // others, joined without separators, the resource name; one piece is a resource without a type.
  // The sub-bundle's file, or when it has none, the application's picture of the whole name. Null
  // for an empty name or when neither has it.
  // Both this and imageNamed decode a picture once a run and give the same image to every view that
  // asks again, until a memory warning lets the pictures go.
  static std::shared_ptr<Image> imageNamedInResourceBundle(const std::string& name, const std::string& bundle);
  // A picture from bytes (PNG, JPEG, GIF, BMP); null when they are not one, or when a side is
  // larger than engine::kMaxPictureSide (checked in the header, before decoding).
  static std::shared_ptr<Image> imageWithData(const foundation::Data& data);
  // The same, made to fit `maxSide` pixels on its longer side right after decoding: a picture
  // drawn small (an avatar, an icon) is not held at the size it was sent at.
  static std::shared_ptr<Image> imageWithData(const foundation::Data& data, int maxSide);
  // The same, decoded on a background thread: `done` gets the image (null when the bytes are no
  // picture) on the main thread at a later run-loop turn.
  static void imageWithDataInBackground(foundation::Data data, int maxSide,
                                        std::function<void(std::shared_ptr<Image>)> done);
  // The same for bytes gathered as text (a reply's body), moved to the worker as they are.
  static void imageWithDataInBackground(std::string bytes, int maxSide,
                                        std::function<void(std::shared_ptr<Image>)> done);
  // An image of a texture made elsewhere.
  static std::shared_ptr<Image> imageWithTexture(std::shared_ptr<engine::Texture> texture);

  engine::Size size() const;
  const std::shared_ptr<engine::Texture>& texture() const { return texture_; }
  // The same picture, stretched in drawing: the left and top caps keep their size, the one-pixel
  // column and row after them stretch, the rest (right and bottom caps) keep theirs.
  std::shared_ptr<Image> stretchableImageWithLeftCapWidth_topCapHeight(int leftCapWidth, int topCapHeight) const;
  int leftCapWidth() const { return leftCap_; }
  int topCapHeight() const { return topCap_; }
  // The picture as JPEG bytes at a compression quality from 0 (smallest) to 1 (best; values outside
  // are clamped). JPEG keeps no transparency: transparent pixels come out as their colour.
  // Nullopt when the picture has no pixels or cannot be encoded.
  std::optional<foundation::Data> jpegRepresentation(double quality) const;
  // The file or bundle name it came from (empty for data).
  const std::string& name() const { return name_; }

  explicit Image(std::shared_ptr<engine::Texture> texture, std::string name = "");

 private:
  std::shared_ptr<engine::Texture> texture_;
  std::string name_;
  int leftCap_ = 0, topCap_ = 0;
};

}  // namespace ui
