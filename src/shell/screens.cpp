#include "shell/screens.h"

#include "gfx/display.h"
#include "gfx/font.h"
#include "player/input.h"
#include "view/backdrop.h"
#include "view/render_view.h"
#include "view/sprite_list.h"
#include "world/palette.h"

namespace dk {

namespace {

constexpr std::int32_t kCreditsTicks = 150;

struct Line {
  std::int32_t Y;
  std::uint8_t Colour;
  std::string_view Text;
};

// The pages are drawn from x = 20. Doubled and trailing spaces are part of
// the texts as the game had them; a space draws nothing.
constexpr Line kTitlePage[] = {
    {20, kRed, "DROSKELM"},
    {32, kWhite, "ONCE UPON A TIME A LONELY STUDENT NAMED VUNKO"},
    {38, kWhite, "TRAPPED INTO MYSTERIOUS AND FEARFUL DUNGEOUNS"},
    {44, kWhite, "OF GAVRO. HE WAS ALREADY  SUFFERING FROM  HIS"},
    {50, kWhite, "LAST HOLIDAY AT THAT MOMENT.  WITH TERRIBLE  "},
    {56, kWhite, "HEADACHE PLAGUING HIM HE HAD ONLY ONE CHOICE:"},
    {62, kWhite, "TO COLLECT  30 BOTTLES OF SAM AND DRINK THEM."},
    {68, kWhite, "BUT HIS TASK IS NOT SO EASY. THERE ARE QUITE "},
    {74, kWhite, "A FEW MONTERS THERE...                       "},
    {92, kWhite, "BUT HIS STATE IS NOT SO HOPELESS. DUNGEONS OF"},
    {98, kWhite, "GAVRO ARE FULL OF ANCIENT MAGIC, SO EVEN VUNKO"},
    {104, kWhite, "DISCOVERED SOME MAGICAL ABILITIES WITHIN HIS"},
    {110, kWhite, "BODY. THIS SIMPLIFIES HIS TASK A LOT... MAYBE"},
    {186, kRed, "PRESS ANY KEY TO CONTINUE..."},
};

constexpr Line kCreditsPage[] = {
    {20, kRed, "RESPONSIBLE FOR ALL THIS STUFF ARE :"},
    {32, kWhite, " QEB     :: 2.5D ENGINE, GENERIC PROGRAMMING"},
    {38, kWhite, " T7      :: TEXTURES AND GENERIC ARTWORK"},
    {44, kWhite, " PERGO   :: MAP GENERATOR"},
    {50, kWhite, " TUSLE   :: MORAL, FOOD AND WORKPLACE SUPPORT  "},
    {62, kWhite, " KADO    :: WYSIWYG TEXTURE EDITOR"},
    {68, kWhite, " YUR     :: BETA TESTING "},
    {74, kWhite, " OSKE    :: SUPERVISING                       "},
    {85, kWhite, " FROWEN  :: DEVELOPMENT MACHINES"},
    {98, kAzure, "SPECIAL THANKS GOES TO HOLVARD FOR BEING"},
    {104, kAzure, "THE PROTOTYPE OF THE MAIN HERO"},
    {119, kGreen, kMakersNotice},
};

template <std::size_t N>
void DrawPage(World& world, const Line (&lines)[N]) {
  world.BackBuffer.fill(kBlack);
  for (const Line& line : lines) DrawText(world, 20, line.Y, line.Text, line.Colour);
}

}  // namespace

void ShowTitleScreen(World& world, Platform& platform) {
  DrawPage(world, kTitlePage);
  FlipBackBuffer(world, platform);
  // No delay while waiting; exactly one character is taken, so the second
  // half of a key without a character stays for the first frame of play.
  while (!platform.KeyAvailable()) {
  }
  platform.ReadKeyChar();
}

void RunEnding(World& world, Platform& platform) {
  for (;;) {
    if (world.Health != 0 && world.BottlesLeft != 0) return;
    if (HandleInput(world, platform, platform)) return;
    MouseTurn(world, platform);
    BuildSpriteList(world, world);
    DrawBackdrop(world);
    RenderView(world, world, world);
    // Both captions end at the same column. No bottles left wins, even when
    // the health ran out in the same frame.
    if (world.BottlesLeft == 0) {
      DrawText(world, 151, 95, "YOU WIN...", kWhite);
    } else if (world.Health == 0) {
      DrawText(world, 145, 95, "YOU LOSE...", kWhite);
    }
    FlipBackBuffer(world, platform);
    platform.DelayMs(kPassDelayMs);
  }
}

void ShowCredits(World& world, Platform& platform) {
  DrawPage(world, kCreditsPage);
  FlipBackBuffer(world, platform);
  const std::int32_t start = platform.TickCount();
  for (;;) {
    if (TicksSince(platform.TickCount(), start) >= kCreditsTicks) return;
    // The key that ends the credits is left in the buffer.
    if (platform.KeyAvailable()) return;
    platform.DelayMs(1);
  }
}

}  // namespace dk
