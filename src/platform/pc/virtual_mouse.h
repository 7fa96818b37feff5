// The mouse driver's horizontal position: relative motion, times the
// sensitivity, moves it within the range the game set. What is left of a
// unit stays for the next motion, so slow, fine turns are not lost. The
// sums are kept in 1/65536 units, so ten motions of 0.3 make exactly 3.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dk {

class VirtualMouse {
 public:
  static constexpr std::int64_t kOne = 65536;

  explicit VirtualMouse(double sensitivity = 1.0)
      : step_(std::max<std::int64_t>(1, std::llround(sensitivity * static_cast<double>(kOne)))) {}

  void Move(std::int32_t pixels) {
    carry_ += static_cast<std::int64_t>(pixels) * step_;
    const std::int64_t whole = carry_ / kOne;  // toward zero: the rest keeps its sign
    carry_ -= whole * kOne;
    x_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(x_ + whole, min_, max_));
  }
  // Whole units, as a game controller's stick turns.
  void MoveUnits(std::int64_t units) { x_ = XAfter(units); }
  // Where `units` more would put it.
  std::int32_t XAfter(std::int64_t units) const {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(x_ + units, min_, max_));
  }
  void SetPosition(std::int32_t x) { x_ = std::clamp(x, min_, max_); }
  void SetRange(std::int32_t min, std::int32_t max) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    x_ = std::clamp(x_, min_, max_);
  }
  std::int32_t X() const { return x_; }

 private:
  std::int64_t step_;  // units of 1/65536 per pixel
  std::int64_t carry_ = 0;
  // The driver's start-up range is the 640-pixel-wide virtual screen. The
  // position starts where the game centres it, as in the headless platform,
  // so the first frame of play does not turn.
  std::int32_t min_ = 0, max_ = 639;
  std::int32_t x_ = 500;
};

}  // namespace dk
