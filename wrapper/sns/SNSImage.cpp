/*
 * Looks a picture up in the module's resource bundle through the platform image loader.
 */
#include "wrapper/sns/SNSImage.h"

#include "platform/ui/image.h"

namespace sns {

std::shared_ptr<ui::Image> SNSImage::imageNamed(const std::string& name) {
  return ui::Image::imageNamedInResourceBundle(name, kResourceBundle);
}

}  // namespace sns
