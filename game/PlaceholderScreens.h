#pragma once
// Stand-in screens for those whose code has not landed: a plain dark layer that does nothing else.
// Each has its own class, named like the real screen but in the namespace game::placeholder, so the
// running screen's class name (without namespaces) is the real screen's. A screen that lands gets
// its own case in makeScene (Screens.cpp) and its placeholder goes.
#include <memory>

#include "platform/engine/scene.h"

namespace game {

class PlaceholderScreen : public engine::Layer {
 protected:
  void build(const char* name);
};

#define GRULK_PLACEHOLDER_SCREEN(ClassName)                        \
  class ClassName : public PlaceholderScreen {                     \
   public:                                                         \
    static std::shared_ptr<ClassName> create() {                   \
      auto layer = std::make_shared<ClassName>();                  \
      layer->build(#ClassName);                                    \
      return layer;                                                \
    }                                                              \
  };

namespace placeholder {

GRULK_PLACEHOLDER_SCREEN(SelectScene)
GRULK_PLACEHOLDER_SCREEN(ResultScene)
GRULK_PLACEHOLDER_SCREEN(FailedScene)

}  // namespace placeholder

#undef GRULK_PLACEHOLDER_SCREEN

}  // namespace game
