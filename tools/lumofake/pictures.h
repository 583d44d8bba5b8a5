#pragma once
// The pictures and pages the fake service's replies point at: PNG pictures drawn on the spot (a
// colour with a lighter band, so that each kind is told apart on a screenshot) and the news feed.
#include <cstdint>
#include <string>

namespace lumofake {

// A w x h PNG (8-bit RGB): the colour, with a band of a lighter shade across its middle third.
// With `grain`, every pixel is a little off the colour at random, so that the picture hardly
// compresses: about 3 bytes a pixel (benchmarks of pictures of many megabytes).
std::string pngPicture(int width, int height, uint32_t rgb, bool grain = false);

// An RSS 2.0 document with the channel title and `items` items titled "News 1" .. "News n", each
// linking to `linkBase` + "/<n>".
std::string newsFeed(const std::string& title, int items, const std::string& linkBase);

}  // namespace lumofake
