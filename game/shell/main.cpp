// The program's entry: the game's application delegate in the host the command line asks for.
#include <memory>

#include "game/shell/GrulkBandAppDelegate.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
  return host::runMain(argc, argv, std::make_shared<game::GrulkBandAppDelegate>());
}
