// The module samples' entry: windowed, or --headless with the game's options.
#include <memory>

#include "game/samples/SamplesAppDelegate.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
  return host::runMain(argc, argv, std::make_shared<game::samples::SamplesAppDelegate>());
}
