#pragma once
// The notice module's banner record: one usable banner of the back office's list, and the order
// the list is shown in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace ui {
class Image;
}

namespace notice {

// The longest side, in pixels, a banner's picture is kept at: the widest banner is drawn 450 points
// wide, at two pixels a point.
inline constexpr int kBannerPictureSide = 900;
// The most bytes a banner's picture may have: a picture of the most the banner view shows
// (kBannerPictureSide square) takes 3.1 MiB even stored uncompressed, four bytes a pixel; a longer
// one is refused before its bytes come (by its announced length) or as they come. 4 MiB leaves the
// rest for a picture's headers and metadata.
inline constexpr size_t kBannerReplySizeLimit = size_t(4) << 20;
static_assert(kBannerReplySizeLimit >= size_t(kBannerPictureSide) * kBannerPictureSide * 4 + (512 << 10));

// One usable banner of a list: its ids, its display priority, its addresses and the pictures
// decoded from them. Only the picture for the orientation of the moment (or the large-screen one)
// is fetched when the banner is made; the other is fetched the first time it is asked for. Every
// picture is fetched like any other transfer, on the run loop: a server that never answers holds
// up no frame.
class BannerObject : public std::enable_shared_from_this<BannerObject> {
 public:
  using Made = std::function<void(std::shared_ptr<BannerObject>)>;
  using Loaded = std::function<void(std::shared_ptr<ui::Image>)>;

  // Makes the banner for one entry of the list's "banner" array and fetches its picture; `made`
  // gets it on a later turn, or null when it is unusable (no entry, or no picture could be had for
  // the orientation code or the large screen). A banner for a large screen shows its large-screen
  // picture in every orientation.
  static void initWithDictionary(const foundation::Dictionary* entry, bool largeScreen, int32_t orientation,
                                 Made made);

  // The picture to show for an orientation code, falling back to the other orientation's picture
  // only when that one is already loaded; null when there is none. A picture not fetched yet is
  // fetched now; when it comes, `loaded` (if given) is told, once.
  std::shared_ptr<ui::Image> getImage(int32_t orientation, std::function<void()> loaded = {});
  // Drops the addresses and the pictures.
  void empty();

  uint32_t priority() const { return priority_; }
  uint32_t pid() const { return pid_; }
  uint32_t bid() const { return bid_; }
  const std::string& downURL() const { return downURL_; }
  const std::string& imagePadURL() const { return imagePadURL_; }
  const std::string& imageHorURL() const { return imageHorURL_; }
  const std::string& imageVerURL() const { return imageVerURL_; }

  // Fetches the address's bytes on the run loop and decodes them as a picture on a background
  // worker, fitted to kBannerPictureSide; `loaded` gets it on a later turn, or null for no address,
  // a failed fetch or bytes that are not a picture.
  static void loadImage(const std::string& url, Loaded loaded);

 private:
  BannerObject() = default;
  bool largeScreen_ = false;
  bool fetchingHor_ = false, fetchingVer_ = false, fetchingPad_ = false;
  uint32_t emptied_ = 0;  // how often the banner was emptied: a picture fetched before is dropped
  uint32_t bid_ = 0, pid_ = 0, priority_ = 0;
  std::string imageVerURL_, imageHorURL_, imagePadURL_, downURL_;
  std::shared_ptr<ui::Image> VerImage, HorImage, PadImage;
};

// Sorts banners by ascending priority the way the list has always been sorted: the banners are
// taken from the last to the first, and each goes right after the first banner of equal priority
// already placed (so b1, b2, b3, b4 of equal priority become b4, b1, b2, b3).
std::vector<std::shared_ptr<BannerObject>> sortBanners(const std::vector<std::shared_ptr<BannerObject>>& kept);

}  // namespace notice
