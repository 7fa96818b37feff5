#include "platform/pc/smooth_pictures.h"

#include <algorithm>

namespace dk {

const std::uint8_t* SmoothPictures::Flip(const std::uint8_t* pixels, std::int64_t now_us, std::int32_t mouse_x) {
  if (flip_us_ >= 0) pass_us_ = pace_us_ > 0 ? pace_us_ : std::max<std::int64_t>(now_us - flip_us_, 1);
  flip_us_ = now_us;
  const bool ready = pictures_->Ready();
  due_ = ready && held_valid_;
  // The pass's own picture goes into the other buffer: the one held until
  // now may be the picture to show.
  const std::uint8_t* before = held_[held_index_].data();
  held_index_ ^= 1;
  std::copy(pixels, pixels + kScreenBytes, held_[held_index_].begin());
  held_valid_ = ready;
  if (!due_) return pixels;
  return pictures_->Turned(mouse_x) ? pictures_->Draw(0, pass_us_, mouse_x) : before;
}

const std::uint8_t* SmoothPictures::At(std::int64_t now_us, std::int32_t mouse_x) {
  const std::int64_t part = now_us - flip_us_;
  if (!due_ || part >= pass_us_) return nullptr;
  return pictures_->Draw(std::max<std::int64_t>(part, 0), pass_us_, mouse_x);
}

}  // namespace dk
