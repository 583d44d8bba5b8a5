/*
 * Keeps a fixed array of packed version words for each instance, plus one process-wide instance
 * that its owner installs. Creation can be switched off so that callers' null paths can be
 * exercised.
 */
#include "wrapper/utilities/application_version.h"

namespace utilities {

namespace {
std::shared_ptr<ApplicationVersion> gProcessVersion;
bool gRefuseCreation = false;
}  // namespace

std::shared_ptr<ApplicationVersion> ApplicationVersion::create() {
  if (gRefuseCreation) return nullptr;
  // Plain new is used because the constructor is private, and std::make_shared cannot reach it.
  std::shared_ptr<ApplicationVersion> version(new ApplicationVersion());
  // pack(1, 3, 26) is 0x0103001A. The other slots keep the 0 of the value-initialized array.
  version->versions_[0] = pack(1, 3, 26);
  version->versions_[3] = pack(1, 0, 6);
  return version;
}

uint32_t ApplicationVersion::getVersion(int slot) const {
  return slot >= 0 && slot < kSlots ? versions_[static_cast<size_t>(slot)] : 0;
}

int ApplicationVersion::setVersion_version(int slot, uint32_t word) {
  if (slot < 0 || slot >= kSlots) return -1;
  versions_[static_cast<size_t>(slot)] = word;
  return 0;
}

std::shared_ptr<ApplicationVersion> ApplicationVersion::processVersion() { return gProcessVersion; }

void ApplicationVersion::setProcessVersion(std::shared_ptr<ApplicationVersion> version) {
  gProcessVersion = std::move(version);
}

void ApplicationVersion::refuseCreationForTests(bool refuse) { gRefuseCreation = refuse; }

}  // namespace utilities
