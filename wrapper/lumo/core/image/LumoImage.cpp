#include "wrapper/lumo/core/image/LumoImage.h"

#include <vector>

#include "platform/foundation/paths.h"
#include "platform/ui/image.h"

std::shared_ptr<ui::Image> LumoImage::imageNamed(const std::optional<std::string>& name) {
  if (!name || name->empty()) return nullptr;
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= name->size()) {
    size_t dot = name->find('.', start);
    if (dot == std::string::npos) dot = name->size();
    if (dot > start) pieces.push_back(name->substr(start, dot - start));
    start = dot + 1;
  }
  if (!pieces.empty()) {
    std::string type;
    if (pieces.size() >= 2) {
      type = pieces.back();
      pieces.pop_back();
    }
    std::string resource;
    for (const auto& p : pieces) resource += p;
    // The lookup refuses names that are not plain file names, so a name cannot leave the bundle.
    if (auto path = foundation::paths::pathForResource(resource, type, kResourceBundle))
      return ui::Image::imageWithContentsOfFile(path->string());
  }
  return ui::Image::imageNamed(*name);
}
