// Pictures from outside: the walk of their structure, decoding, and fitting to the size avatars
// are drawn at. fuzz/run.sh runs it with the decoding limit as its largest allocation.
#include "fuzz/fuzz_support.h"
#include "platform/engine/picture_decoder.h"

#include <SDL2/SDL.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::setUp(), true);
  (void)ready;
  if (SDL_Surface* picture = engine::decodePicture(data, size, "the input"))
    SDL_FreeSurface(engine::fitPicture(picture, 256));
  return 0;
}
