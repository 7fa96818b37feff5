// The keyboard's own repeat, as a PC keyboard sent it: a key held down
// repeats after a delay at a fixed rate, only the last key pressed repeats,
// and releasing it ends the repeat even while other keys are still held.
// The desktop's repeat setting plays no part, so holding W walks the same
// way on every machine.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/bios_keys.h"

namespace dk {

class Typematic {
 public:
  // The AT keyboard's power-on setting: 500 ms, then 10.9 characters a second.
  static constexpr std::int64_t kDelayUs = 500'000;
  static constexpr std::int64_t kIntervalUs = 10'000'000 / 109;  // 91.7 ms

  // `key` (a physical key) went down at `now_us` and gave `word`; the
  // caller has queued that first character itself.
  void Press(int key, BiosKey word, std::int64_t now_us) {
    key_ = key;
    word_ = word;
    next_us_ = now_us + kDelayUs;
  }
  // Only the repeating key's release ends the repeat.
  void Release(int key) {
    if (key_ && *key_ == key) key_.reset();
  }
  void Stop() { key_.reset(); }
  bool Repeating() const { return key_.has_value(); }
  // When the next repeat is due, if a key is repeating.
  std::optional<std::int64_t> NextDueUs() const {
    if (!key_) return std::nullopt;
    return next_us_;
  }

  // Calls emit(word) once for every repeat due by `now_us`.
  template <class Emit>
  void Due(std::int64_t now_us, Emit&& emit) {
    while (key_ && now_us >= next_us_) {
      emit(word_);
      next_us_ += kIntervalUs;
    }
  }

 private:
  std::optional<int> key_;
  BiosKey word_;
  std::int64_t next_us_ = 0;
};

}  // namespace dk
