#pragma once
// Field declarations of the service's request and response classes. Each field is private, read
// through a getter named after it and written through its setter; text fields are optional texts,
// so that "unset" (a required field missing, an element the reply did not carry) stays apart from
// the empty text.
#include <optional>
#include <string>
#include <utility>

namespace lumo {
using Text = std::optional<std::string>;
}  // namespace lumo

// A field `name` of `Type` with `name()` and `Setter(value)`; starts value-initialised (none,
// 0 or NO).
#define LUMO_PROPERTY(Type, name, Setter)                    \
 public:                                                     \
  const Type& name() const { return name##_; }               \
  void Setter(Type value) { name##_ = std::move(value); }    \
                                                             \
 private:                                                    \
  Type name##_{};                                            \
                                                             \
 public:
