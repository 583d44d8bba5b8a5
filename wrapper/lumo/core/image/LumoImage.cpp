/*
 * Resolves a picture name to an image looked up in the service's resource bundle; no name gives
 * null.
 */
#include "wrapper/lumo/core/image/LumoImage.h"

#include "platform/ui/image.h"

namespace lumo {

std::shared_ptr<ui::Image> LumoImage::imageNamed(const std::optional<std::string>& name) {
  if (!name) return nullptr;
  return ui::Image::imageNamedInResourceBundle(*name, kResourceBundle);
}

}  // namespace lumo
