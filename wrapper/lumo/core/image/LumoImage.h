#pragma once
// The image lookup of the service's screens and of the shared widgets: a picture of the service's
// resource bundle (the folder "lumoResources" in the application bundle) first, so that the
// service's art ships apart from the game's; the application bundle's picture of the same name
// second, so that an application may still supply it.
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}

namespace lumo {

class LumoImage {
 public:
  static constexpr const char* kResourceBundle = "lumoResources";

  // `imageNamed:`. Null for no name or an empty one. The name is cut at every "." (empty pieces
  // dropped): with two or more pieces the last is the file type and the others, joined without a
  // separator, the resource name ("a.b.png" is resource "ab" of type "png"); one piece is a
  // resource name without a type. A resource of the service bundle is read from its file, uncached
  // (null when it cannot be decoded). Otherwise (no service bundle, no such resource, a name of
  // dots only) the application bundle's cached picture of that name, or null.
  static std::shared_ptr<ui::Image> imageNamed(const std::optional<std::string>& name);

  LumoImage() = delete;
};

}  // namespace lumo
