#include "wrapper/sns/SNSImage.h"

#include "platform/foundation/paths.h"
#include "platform/ui/image.h"
#include "wrapper/utilities/string_folding.h"

std::shared_ptr<ui::Image> SNSImage::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  std::vector<std::string> pieces = foldStringWithCharacterSet(name, ".");
  if (!pieces.empty()) {
    std::string type;
    if (pieces.size() >= 2) {
      type = pieces.back();
      pieces.pop_back();
    }
    std::string resource;
    for (const auto& piece : pieces) resource += piece;
    // The lookup takes plain file names only, so a name cannot lead out of the bundle.
    if (auto path = foundation::paths::pathForResource(resource, type, kResourceBundle))
      return ui::Image::imageWithContentsOfFile(path->string());
  }
  return ui::Image::imageNamed(name);
}
