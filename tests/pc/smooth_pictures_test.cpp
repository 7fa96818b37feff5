#include "platform/pc/smooth_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace dk {
namespace {

using Picture = std::array<std::uint8_t, kScreenBytes>;

Picture Filled(std::uint8_t colour) {
  Picture p;
  p.fill(colour);
  return p;
}

// Pictures between passes that say what they were asked: every picture is
// one colour, 200 plus the number of the call; the last pass but one's own
// picture looked along `before_heading`, the last along `last_heading`, and
// a mouse at x turns by x - 500.
class FakePictures final : public PicturesBetweenPasses {
 public:
  bool Ready() const override { return ready; }
  const std::uint8_t* Draw(std::int64_t part, std::int64_t whole, std::int32_t mouse_x) override {
    calls.push_back({part, whole, mouse_x});
    picture = Filled(static_cast<std::uint8_t>(200 + calls.size()));
    return picture.data();
  }
  bool Turned(std::int32_t mouse_x) const override { return last_heading + (mouse_x - 500) != before_heading; }

  struct Call {
    std::int64_t Part, Whole;
    std::int32_t MouseX;
    bool operator==(const Call&) const = default;
  };
  bool ready = false;
  int before_heading = 0, last_heading = 0;
  std::vector<Call> calls;
  Picture picture{};
};

TEST(SmoothPictures, EachPassShowsTheOneBeforeAndThePicturesInTheWaitLeadIntoIt) {
  FakePictures pictures;
  SmoothPictures smooth(&pictures, 33'000);
  const Picture title = Filled(1), first = Filled(2), second = Filled(3), third = Filled(4);

  // Away from play the pictures are shown as they come, with none between.
  EXPECT_EQ(smooth.Flip(title.data(), 0, 500), title.data());
  EXPECT_FALSE(smooth.Due());
  pictures.ready = true;
  EXPECT_EQ(smooth.Flip(first.data(), 33'000, 500), first.data()) << "the first picture of play has none before it";
  EXPECT_FALSE(smooth.Due());

  // The next flip shows the first picture of play, and the wait after it
  // leads to the second: the part of the pass gone, up to its end.
  EXPECT_EQ(*smooth.Flip(second.data(), 66'000, 500), first[0]);
  EXPECT_TRUE(smooth.Due());
  EXPECT_TRUE(pictures.calls.empty()) << "the mouse did not turn: the held picture is shown as it was";
  ASSERT_NE(smooth.At(66'000 + 16'500, 500), nullptr);
  ASSERT_NE(smooth.At(66'000 + 32'999, 510), nullptr);
  EXPECT_EQ(smooth.At(66'000 + 33'000, 510), nullptr) << "the pass is over: its own picture comes with the flip";
  const std::vector<FakePictures::Call> waited = {{16'500, 33'000, 500}, {32'999, 33'000, 510}};
  EXPECT_EQ(pictures.calls, waited);

  // The mouse moved: the held picture is drawn again, at the start of the
  // pass and turned, not shown a pass late.
  pictures.last_heading = 10;
  pictures.calls.clear();
  const std::uint8_t* shown = smooth.Flip(third.data(), 99'000, 500);
  ASSERT_EQ(pictures.calls.size(), 1u);
  EXPECT_EQ(pictures.calls[0], (FakePictures::Call{0, 33'000, 500}));
  EXPECT_EQ(shown, pictures.picture.data());

  // Back on the title the picture is shown as it comes again.
  pictures.ready = false;
  EXPECT_EQ(smooth.Flip(title.data(), 132'000, 500), title.data());
  EXPECT_FALSE(smooth.Due());
  EXPECT_EQ(smooth.At(140'000, 500), nullptr);
}

TEST(SmoothPictures, WithoutAPaceAPassLastsWhatTheLastOneLasted) {
  FakePictures pictures;
  pictures.ready = true;
  SmoothPictures smooth(nullptr, 0);
  EXPECT_FALSE(smooth.On());
  SmoothPictures native(&pictures, 0);
  const Picture a = Filled(1), b = Filled(2);
  native.Flip(a.data(), 1'000, 500);
  native.Flip(b.data(), 6'000, 500);
  EXPECT_EQ(native.PassUs(), 5'000);
  native.At(8'500, 500);
  ASSERT_EQ(pictures.calls.size(), 1u);
  EXPECT_EQ(pictures.calls[0], (FakePictures::Call{2'500, 5'000, 500}));
  EXPECT_EQ(native.At(11'000, 500), nullptr);
}

}  // namespace
}  // namespace dk
