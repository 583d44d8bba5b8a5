#pragma once
// The module's own pictures (the Twitter login screen's backgrounds, the Facebook dialogs' icon and
// close button): the module's resource bundle (the folder "snsResources" in the application bundle)
// first, the application bundle's picture of the same name second.
#include <memory>
#include <string>

namespace ui {
class Image;
}

namespace sns {

class SNSImage {
 public:
  static constexpr const char* kResourceBundle = "snsResources";

  // `imageNamed:` for a name such as "fb_icon.png": cut at every "." (empty pieces dropped), the
  // last piece is the file type and the others, joined, the resource name; one piece is a resource
  // without a type. The resource bundle's file is read uncached; otherwise (no such resource, a
  // name of dots only) the application bundle's picture of the whole name. Null when neither has
  // it or the name is empty.
  static std::shared_ptr<ui::Image> imageNamed(const std::string& name);

  SNSImage() = delete;
};

}  // namespace sns
