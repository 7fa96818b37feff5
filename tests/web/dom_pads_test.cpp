/*
 * Checks how browser gamepad samples become pad events. PadWatch remembers the last sample of each
 * pad and calls PadEvents only for what differs, so the order of the Seen and Gone calls decides
 * what is reported. Calls records those events as text lines, and the helpers Down, Up and Moved
 * build the same lines for the expected side.
 */
#include "platform/web/dom_pads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace dk {
namespace {

// The pad calls as lines: "down 0 9", "up 0 9", "moved 0 1 -32767", "removed 0".
class Calls : public PadEvents {
 public:
  void PadDown(int pad, PadButton b) override { Add("down", pad, static_cast<int>(b)); }
  void PadUp(int pad, PadButton b) override { Add("up", pad, static_cast<int>(b)); }
  void PadMoved(int pad, PadAxis a, std::int32_t d) override {
    Lines.push_back("moved " + std::to_string(pad) + " " + std::to_string(static_cast<int>(a)) + " " + std::to_string(d));
  }
  void PadRemoved(int pad) override { Lines.push_back("removed " + std::to_string(pad)); }
  // Hands over the lines and leaves the log empty, so each check sees just the calls made since
  // the one before.
  std::vector<std::string> Take() { return std::exchange(Lines, {}); }
  std::vector<std::string> Lines;

 private:
  void Add(const char* what, int pad, int b) { Lines.push_back(std::string(what) + " " + std::to_string(pad) + " " + std::to_string(b)); }
};

std::string Down(int pad, PadButton b) { return "down " + std::to_string(pad) + " " + std::to_string(static_cast<int>(b)); }
std::string Up(int pad, PadButton b) { return "up " + std::to_string(pad) + " " + std::to_string(static_cast<int>(b)); }
std::string Moved(int pad, PadAxis a, int d) {
  return "moved " + std::to_string(pad) + " " + std::to_string(static_cast<int>(a)) + " " + std::to_string(d);
}

TEST(StandardPad, NamesTheButtonsAndSticksThePcKnows) {
  // Index 16 still has a name, Other, while -1 and kButtons are outside the range and give
  // nothing. Of the axes, 0 to 2 are known and 3 is not.
  const std::pair<int, PadButton> buttons[] = {
      {0, PadButton::South}, {1, PadButton::East},   {3, PadButton::North},       {6, PadButton::LeftTrigger},
      {7, PadButton::RightTrigger}, {8, PadButton::Back}, {9, PadButton::Start}, {12, PadButton::Up},
      {13, PadButton::Down}, {14, PadButton::Left},  {15, PadButton::Right},      {16, PadButton::Other},
  };
  for (const auto& [index, want] : buttons) EXPECT_EQ(StandardPadButton(index), want) << index;
  EXPECT_FALSE(StandardPadButton(-1));
  EXPECT_FALSE(StandardPadButton(PadSample::kButtons));
  EXPECT_EQ(StandardPadAxis(0), PadAxis::LeftX);
  EXPECT_EQ(StandardPadAxis(1), PadAxis::LeftY);
  EXPECT_EQ(StandardPadAxis(2), PadAxis::RightX);
  EXPECT_FALSE(StandardPadAxis(3));
}

TEST(PadWatch, TellsWhatChangedBetweenSamples) {
  PadWatch watch;
  Calls calls;
  PadSample s;
  watch.Seen(0, s, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{}) << "a pad at rest";

  s.Pressed[9] = true;
  // A full stick is 32767, so 0.5 gives 16383.5, which rounds to 16384. The fourth axis is at 1.0
  // too but has no PadAxis, so no line is expected for it. Buttons are reported before axes.
  s.Axes = {0.5, -1.0, 1.0, 1.0};
  watch.Seen(0, s, calls);
  EXPECT_EQ(calls.Take(), (std::vector<std::string>{Down(0, PadButton::Start), Moved(0, PadAxis::LeftX, 16384),
                                                     Moved(0, PadAxis::LeftY, -32767), Moved(0, PadAxis::RightX, 32767)}));
  watch.Seen(0, s, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{}) << "the same sample again";

  // Out of the range, or no number at all, is the range's end or at rest.
  s.Pressed[9] = false;
  // Not-a-number counts as 0 and moves LeftX back to rest. -7.0 is held at -1.0, the value LeftY
  // already had, so nothing is reported for it.
  s.Axes = {std::numeric_limits<double>::quiet_NaN(), -7.0, 1.0, 0.0};
  watch.Seen(0, s, calls);
  EXPECT_EQ(calls.Take(), (std::vector<std::string>{Up(0, PadButton::Start), Moved(0, PadAxis::LeftX, 0)}));
}

TEST(PadWatch, APadPulledOutOrWithoutTheStandardMappingIsGoneOnce) {
  PadWatch watch;
  Calls calls;
  watch.Gone(1, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{}) << "never there";

  PadSample s;
  s.Pressed[0] = true;
  watch.Seen(1, s, calls);
  // Drops the line for the button press, leaving only what the two Gone calls add.
  calls.Take();
  watch.Gone(1, calls);
  watch.Gone(1, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{"removed 1"});
  // Plugged in again with the button still held: a new press.
  watch.Seen(1, s, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{Down(1, PadButton::South)});

  PadSample odd = s;
  // A sample without the standard mapping ends the pad just as Gone does, even though its button
  // is still held.
  odd.Standard = false;
  watch.Seen(1, odd, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{"removed 1"});
  // kPads is the first index past the end; a held button there must be ignored and not stored.
  watch.Seen(PadWatch::kPads, s, calls);
  watch.Seen(-1, s, calls);
  EXPECT_EQ(calls.Take(), std::vector<std::string>{}) << "an index past the watched pads";
}

}  // namespace
}  // namespace dk
