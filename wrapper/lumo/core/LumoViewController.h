#pragma once
// The service's host view controller: its 320 x 480 view holds whichever service window is up
// (the main window or the account window). The manager owns it; the view starts hidden.
#include <cstdint>

#include "platform/ui/view_controller.h"

namespace lumo {

class LumoManager;

class LumoViewController : public ui::ViewController {
 public:
  // `initWithOrientation:Manager:`; the manager is not owned.
  LumoViewController(int32_t orientation, LumoManager* manager) : orientation_(orientation), manager_(manager) {}
  void changeOrientation(int32_t code) { orientation_ = code; }
  int32_t orientation() const { return orientation_; }
  LumoManager* manager() const { return manager_; }
  // A hidden host turns with nothing; a shown one only stands upright.
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) override;
  void loadView() override;

 private:
  int32_t orientation_;
  LumoManager* manager_;
};

}  // namespace lumo
