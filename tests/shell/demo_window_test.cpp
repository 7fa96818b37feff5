// A game recorded in the real window, driven by X input events under a
// virtual X server, plays back in the window and in the timing run to the
// same pictures and final state. Skipped where there is no Xvfb or xdotool,
// or while the game is built without its window platform.
#include <gtest/gtest.h>

#include <string>

#include "shell/demo_test_support.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using testing::FreshDir;
using testing::ReadBytes;

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts Xvfb, records a short game in the window with key and mouse events,
// replays it in the window, and leaves the exit codes in files.
constexpr const char* kScenario = R"sh(
set -u
game="$1"; data="$2"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
for i in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || { echo "Xvfb did not start" >failure.txt; exit 0; }
export DISPLAY=":$(head -n 1 display.txt)"
# In a sanitizer build LeakSanitizer would report what D-Bus and the X
# libraries that SDL loads keep for themselves: off for the two window runs
# only (the timing run is headless and keeps it).
window_env="LSAN_OPTIONS=detect_leaks=0"
# The player's own window settings stay out of the test.
export XDG_CONFIG_HOME="$PWD/config"

env "$window_env" "$game" --data "$data" --seed 5 --record win.demo --trace record.trace >record.out 2>record.err &
pid=$!
window=""
for i in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  window=$(xdotool search --name '^droskelm' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  kill "$pid" 2>/dev/null
  wait "$pid"; echo $? >record.code; exit 0
fi
xdotool windowfocus "$window" 2>/dev/null
sleep 0.5
xdotool key --window "$window" x; sleep 0.4
xdotool keydown --window "$window" w; sleep 0.4; xdotool keyup --window "$window" w
xdotool mousemove_relative -- 30 0; sleep 0.3
xdotool key --window "$window" Tab; sleep 0.3
xdotool key --window "$window" Escape; sleep 0.6
xdotool key --window "$window" Escape 2>/dev/null
for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null
wait "$pid"; echo $? >record.code

"$game" --timedemo win.demo --data "$data" --trace timed.trace >timed.out 2>timed.err; echo $? >timed.code
timeout 60 env "$window_env" "$game" --playdemo win.demo --data "$data" --trace watched.trace >watched.out 2>watched.err
echo $? >watched.code
)sh";

TEST(DemoWindow, RecordedInTheWindowReplaysInTheWindowAndInTheTimingRun) {
#if !defined(DROSKELM_HAVE_SDL)
  GTEST_SKIP() << "built without SDL2: there is no window to record in";
#endif
  if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("timeout")) GTEST_SKIP() << "needs Xvfb and xdotool";
  const fs::path dir = FreshDir("demo-window");
  {
    std::ofstream(dir / "scenario.sh") << kScenario;
  }
  const std::string command = "cd " + testing::Quote(dir.string()) + " && bash scenario.sh " +
                              testing::Quote(DROSKELM_BINARY) + " " + testing::Quote(DROSKELM_DATA_DIR);
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_FALSE(fs::exists(dir / "failure.txt")) << ReadBytes(dir / "failure.txt");
  const std::string record_err = ReadBytes(dir / "record.err");
  if (record_err.find("not built yet") != std::string::npos) GTEST_SKIP() << record_err;
  ASSERT_EQ(ReadBytes(dir / "record.code"), "0\n") << record_err;
  const std::string trace = ReadBytes(dir / "record.trace");
  ASSERT_FALSE(trace.empty());
  // The keys reached the game: it left the title screen and went on to the credits.
  EXPECT_NE(trace.find("\"Screen\":\"play\""), std::string::npos);
  EXPECT_NE(trace.find("\"Screen\":\"credits\""), std::string::npos);

  EXPECT_EQ(ReadBytes(dir / "timed.code"), "0\n") << ReadBytes(dir / "timed.err");
  EXPECT_EQ(ReadBytes(dir / "timed.out").rfind("timedemo: frames=", 0), 0u);
  EXPECT_EQ(ReadBytes(dir / "timed.trace"), trace);
  EXPECT_EQ(ReadBytes(dir / "watched.code"), "0\n") << ReadBytes(dir / "watched.err");
  EXPECT_EQ(ReadBytes(dir / "watched.trace"), trace);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dk
