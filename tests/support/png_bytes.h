#pragma once
// A small PNG in memory, for tests that hand pictures to what reads them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <string>
#include <vector>

namespace testing_support {

// The PNG of a plain picture `width` x `height` pixels.
inline std::string pngBytes(int width, int height = 4) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF336699u);
  std::vector<char> bytes(16384 + size_t(width) * size_t(height) * 4);
  SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  IMG_SavePNG_RW(s, rw, 0);
  bytes.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace testing_support
