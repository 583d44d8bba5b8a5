#pragma once
// The publisher's back office as the fake serves it beside the service: the push registration and
// its two confirmations (an empty reply, the back office's success), and, when asked for, the
// notice module's banner list with its open and click reports and the banners' pictures.
#include <string>

#include "tools/lumofake/lumofake.h"

namespace lumofake {

// `base`: the fake's own address (no trailing "/"), which the banners' addresses start with.
// `banners`: the number of banners the list holds (0 to 1000), or below 0 for no banner list.
// `pictureSide`: every banner picture as a side x side square; 0 for their usual 450 x 100,
// 300 x 100 and 450 x 150. `grain`: pictures that hardly compress (see pngPicture).
void installBackOffice(Service& service, const std::string& base, long banners, int pictureSide,
                       bool grain = false);

}  // namespace lumofake
