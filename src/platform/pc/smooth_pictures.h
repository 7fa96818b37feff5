// --smooth for a host of the PC (the window, the page): pictures between the
// game's own at the display's rate, drawn by the shell when the host asks
// from its pass wait. A pass flips its picture before it steers, turns and
// moves, so the state it leads to is not known while the host waits: each
// pass's own picture is held and shown at the next pass's flip, and the
// pictures in the wait between lead into it. The game and every wrapper
// above the host never see them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace dk {

// What draws the pictures between the last two passes (the shell's).
class PicturesBetweenPasses {
 public:
  virtual ~PicturesBetweenPasses() = default;
  // Whether there is something between two pictures (the game is in play).
  virtual bool Ready() const = 0;
  // The picture `part`/`whole` of the way from the last pass but one to the
  // last, looking the way the game would turn with the mouse driver at
  // `mouse_x` now (kScreenBytes palette indices, valid until the next call).
  virtual const std::uint8_t* Draw(std::int64_t part, std::int64_t whole, std::int32_t mouse_x) = 0;
  // True when the picture at part 0 with the mouse at `mouse_x` looks
  // another way than the last pass but one's own picture did: the mouse
  // turned since.
  virtual bool Turned(std::int32_t mouse_x) const = 0;
};

// When a host shows what: the held picture at each flip, and in the wait
// after it the picture for each refresh, the part of the pass gone since the
// flip of the way to the pass's own picture.
class SmoothPictures {
 public:
  // `pictures`: none for a host without --smooth. `pace_us`: a pass at the
  // frame pace; 0 for none (a pass lasts what the last one lasted).
  SmoothPictures(PicturesBetweenPasses* pictures, std::int64_t pace_us)
      : pictures_(pictures), pace_us_(pace_us) {}

  bool On() const { return pictures_ != nullptr; }

  // A pass flips `pixels` at `now_us`: the picture to show now. In play it
  // is the last pass's own picture, drawn again where the mouse turned
  // since it was drawn (the turn shows at once, not a pass late); away from
  // play `pixels` themselves.
  const std::uint8_t* Flip(const std::uint8_t* pixels, std::int64_t now_us, std::int32_t mouse_x);

  // True in the wait after a flip in play: there are pictures to show.
  bool Due() const { return due_; }

  // The picture to show at `now_us` in the wait after the flip; none once
  // the pass is over (its own picture comes with the next flip).
  const std::uint8_t* At(std::int64_t now_us, std::int32_t mouse_x);

  std::int64_t FlipUs() const { return flip_us_; }
  std::int64_t PassUs() const { return pass_us_; }

 private:
  PicturesBetweenPasses* pictures_;
  std::int64_t pace_us_;
  std::int64_t pass_us_ = 33'333;  // the last pass's length
  std::int64_t flip_us_ = -1;      // when the last pass flipped
  bool due_ = false;
  bool held_valid_ = false;
  // The last pass's own picture, shown at the next flip, in one of two
  // buffers: the other keeps the one before while a flip chooses.
  std::array<std::array<std::uint8_t, kScreenBytes>, 2> held_{};
  int held_index_ = 0;
};

}  // namespace dk
