// The demo file: what goes in comes out, and nothing else gets in.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/demo/demo.h"
#include "platform/headless/headless_platform.h"
#include "platform/demo_fake_game.h"

namespace dk {
namespace {

namespace fs = std::filesystem;

// The demo most tests here start from. The scripted 'x' ends the title screen's wait, and since
// the script holds no Esc, the fake game shows all its frames: one title picture plus `frames`, so
// the default gives 41. The mouse and button events put answers other than the resting ones into
// the stream.
Demo RecordFakeGame(int frames = 40) {
  HeadlessPlatform inner({{0, ScriptEvent::Type::Key, 'x', 0},
                          {5, ScriptEvent::Type::Mouse, 0, 25},
                          {9, ScriptEvent::Type::Buttons, 0, 3},
                          {12, ScriptEvent::Type::Key, 'w', 0}});
  // The eight bytes of the seed all differ, so a dropped or swapped byte would show when the seed
  // read back is compared.
  DemoRecorder recorder(inner, 0x1234'5678'9abc'def0ull, {11, 22, 33});
  std::int64_t n = 0;
  // Counts up instead of looking at a world, so each world checksum in the stream is a different
  // number and entries put in the wrong place can't compare equal.
  recorder.SetSyncChecksum([&n] { return static_cast<std::uint64_t>(++n); }, 8);
  testing::FakeGame game;
  game.Frames = frames;
  game.Run(recorder);
  return recorder.Finish(0xfeedull);
}

Demo Parse(const std::string& bytes) {
  return ParseDemo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Turns the outcome of parsing into text the tests can search. Only DemoError is caught: an
// exception of another type escapes and fails the test, so the callers also check that bad input
// ends in the right kind of error.
std::string ParseError(const std::string& bytes) {
  try {
    Parse(bytes);
  } catch (const DemoError& e) {
    return e.what();
  }
  return "(no error)";
}

// A file around a hand-made call stream, counts as announced.
std::string FileWithStream(const std::string& stream, std::int64_t frames = -1, std::int64_t calls = -1) {
  Demo d;
  d.Frames = frames;
  d.Calls = calls;
  // If either count is left out, both are taken from the stream itself, so that a good stream
  // fails on nothing but what its test is about.
  if (frames < 0 || calls < 0) {
    try {
      // A broken stream throws here before either count is assigned. The file is packed all the
      // same, because the parser is what has to report the fault.
      const DemoStream decoded = DecodeDemoStream(stream);
      d.Frames = decoded.Frames;
      d.Calls = decoded.Calls;
    } catch (const DemoError&) {
    }
  }
  return PackDemo(d, stream);
}

// The file with the 16-bit header field at `offset` rewritten, the file
// checksum made to fit.
std::string WithField(std::string bytes, std::size_t offset, std::uint16_t value) {
  // The field is stored low byte first: 0x0F01 at offset 10 puts 01 in byte 10 and 0F in byte 11.
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
  // The checksum covers the whole file but its last four bytes, which hold the checksum itself,
  // low byte first. Without this step a changed field would be reported as damage before its value
  // is judged.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size() - 4)));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
  return bytes;
}

TEST(DemoFile, KeepsEverythingThroughTheFile) {
  const Demo recorded = RecordFakeGame();
  const Demo read = Parse(SerializeDemo(recorded));
  EXPECT_EQ(read.Seed, recorded.Seed);
  EXPECT_EQ(read.DataSums, recorded.DataSums);
  EXPECT_EQ(read.FinalChecksum, 0xfeedu);
  EXPECT_EQ(read.Frames, 41);  // the title and 40 frames
  EXPECT_EQ(read.Calls, recorded.Calls);
  EXPECT_EQ(read.Entries, recorded.Entries);
}

TEST(DemoFile, EveryTruncationIsReportedAsSuch) {
  const std::string bytes = SerializeDemo(RecordFakeGame());
  // The empty file has a message of its own, which is why the loop below starts at one byte.
  EXPECT_NE(ParseError("").find("empty"), std::string::npos);
  // Runs through cuts in the header, in the stream and in the closing checksum. Even a file short
  // of just its last byte must be called truncated, not corrupted.
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    const std::string message = ParseError(bytes.substr(0, n));
    EXPECT_NE(message.find("truncated"), std::string::npos) << n << " bytes: " << message;
  }
}

TEST(DemoFile, EveryFlippedBitIsCaught) {
  const std::string bytes = SerializeDemo(RecordFakeGame());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the type of the error is asked for, as the message depends on the byte hit. In the
    // version field, for example, flipping bit 0 of byte 8 turns 3 into 2, an older format, while
    // bit 7 makes it 131, a newer one.
    for (int bit : {0, 7}) {
      std::string bad = bytes;
      bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
      EXPECT_THROW(Parse(bad), DemoError) << "byte " << i << " bit " << bit;
    }
  }
}

TEST(DemoFile, ExtraBytesAtTheEndAreCorruption) {
  // The message has to give the number of surplus bytes, three for "xyz", so the parser must know
  // where the demo ends without going by the file's size.
  const std::string message = ParseError(SerializeDemo(RecordFakeGame()) + "xyz");
  EXPECT_NE(message.find("corrupted: 3 unexpected bytes"), std::string::npos) << message;
}

TEST(DemoFile, ForeignFilesAreNotDemos) {
  // The strings with zero bytes get an explicit length, since a plain literal would end at the
  // first zero. The script text is just 19 bytes long and must still be called foreign rather than
  // truncated, so the start of the file has to be judged before its length.
  const std::string foreign[] = {
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
      "0 key x\n10 key esc\n",
      std::string(100, '\0'),
  };
  for (const std::string& bytes : foreign) {
    EXPECT_NE(ParseError(bytes).find("not a droskelm demo"), std::string::npos) << bytes;
  }
}

TEST(DemoFile, VersionsAreChecked) {
  const std::string bytes = SerializeDemo(RecordFakeGame());
  struct Case {
    std::uint16_t version;
    const char* expected;
  };
  for (const Case& c : {Case{4, "newer droskelm (demo format 4, this one reads 3)"},
                        Case{65535, "newer droskelm (demo format 65535"}, Case{0, "corrupted"},
                        Case{1, "made by an older droskelm (demo format 1, this one reads 3 only); record it anew"},
                        Case{2, "made by an older droskelm (demo format 2, this one reads 3 only); record it anew"}}) {
    // Unlike WithField, this leaves the file checksum as it was. The version must therefore be
    // judged before the checksum, or each case would end as plain corruption.
    std::string bad = bytes;
    bad[8] = static_cast<char>(c.version & 0xFF);
    bad[9] = static_cast<char>(c.version >> 8);
    EXPECT_NE(ParseError(bad).find(c.expected), std::string::npos) << ParseError(bad);
    // A newer version is named as such even when the rest is cut off.
    if (c.version > kDemoVersion) {
      // Ten bytes are the least that hold the whole version field, bytes 8 and 9.
      EXPECT_NE(ParseError(bad.substr(0, 10)).find("newer"), std::string::npos);
    }
  }
}

// A later build, whose calls are more, still reads every version from the
// oldest on: the entries of the older ones kept their bytes.
TEST(DemoFile, ALaterReaderReadsEveryVersionFromTheOldestOn) {
  const std::string bytes = SerializeDemo(RecordFakeGame());
  // The third argument of ParseDemo raises the newest version the reader accepts, which lets this
  // build play the part of a later one.
  auto parse = [](const std::string& b, std::uint16_t newest) {
    try {
      ParseDemo(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), newest);
    } catch (const DemoError& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  // With format 3 as both the oldest and the current one, this tries 3, 4 and 5. The two checks
  // after the loop take the neighbours on either side, 6 and 2.
  for (std::uint16_t version = kOldestDemoVersion; version <= kDemoVersion + 2; ++version) {
    EXPECT_EQ(parse(WithField(bytes, 8, version), kDemoVersion + 2), "(no error)") << version;
  }
  EXPECT_NE(parse(WithField(bytes, 8, kDemoVersion + 3), kDemoVersion + 2)
                .find("newer droskelm (demo format 6, this one reads 3 to 5); play it with a newer droskelm"),
            std::string::npos);
  EXPECT_NE(parse(WithField(bytes, 8, 2), kDemoVersion + 2)
                .find("older droskelm (demo format 2, this one reads 3 to 5); record it anew"),
            std::string::npos);
}

// A demo cut short keeps that, and the signal, in its header's flags; other
// flags are refused.
TEST(DemoFile, ACutShortDemoSaysSoAndWhy) {
  Demo cut = RecordFakeGame(12);
  cut.CutShort = true;
  cut.EndSignal = 1;
  const std::string bytes = SerializeDemo(cut);
  const Demo back = Parse(bytes);
  EXPECT_TRUE(back.CutShort);
  EXPECT_EQ(back.EndSignal, 1);
  // The counterpart: a demo that ran to its end must come back without the mark.
  EXPECT_FALSE(Parse(SerializeDemo(RecordFakeGame(12))).CutShort);

  // The flags rewritten, the file checksum made to fit.
  auto with_flags = [&](std::uint16_t flags) { return WithField(bytes, 10, flags); };
  // The high byte of the flags is the signal and bit 0 the mark of a cut: 0x0F01 is a cut by
  // signal 15. A signal without the mark (0x0F00) and an unused bit (0x0003) are refused below.
  EXPECT_EQ(ParseError(with_flags(0x0F01)), "(no error)");
  EXPECT_EQ(Parse(with_flags(0x0F01)).EndSignal, 15);
  EXPECT_EQ(Parse(with_flags(0x0001)).EndSignal, 0);  // the display went away
  EXPECT_NE(ParseError(with_flags(0x0F00)).find("corrupted: an end signal in a demo not cut short"), std::string::npos);
  EXPECT_NE(ParseError(with_flags(0x0003)).find("corrupted: unknown header flags"), std::string::npos);
}

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DemoFile, BrokenCallStreamsAreRefused) {
  // Entries: 1 tick, 2 delay, 3/4 key no/yes, 5 char, 6 buttons, 7 mouse x,
  // 8 set position, 9/10 ranges, 11 video, 12 palette, 13 picture, 14 world
  // checksum, 15 end of run, 16 repeat count.
  struct Case {
    const char* name;
    std::string stream;
    const char* expected;
  };
  // Explicit lengths keep the zero bytes in. The checksum digits stand in a literal of their own,
  // because a hex escape would otherwise swallow them. Numbers hold seven bits a byte, lowest
  // first, with the high bit set while more follow, so ff ff ff 01 is 4194303. A repeat count
  // comes on top of the entry it follows: in the last case the ticks grow by 2^30 three times,
  // which leaves 32 bits although a single step fits.
  const Case cases[] = {
      {"unknown entry", std::string("\x03\x63", 2), "byte 1: unknown entry 99"},
      {"entry 0", std::string("\x00", 1), "unknown entry 0"},
      {"repeat first", std::string("\x10\x05", 2), "byte 0: a repeat count follows nothing repeatable"},
      {"repeat twice", std::string("\x03\x10\x05\x10\x05", 5), "byte 3: a repeat count follows nothing"},
      {"repeat zero", std::string("\x03\x10\x00", 3), "repeat count is out of range"},
      {"repeat a checksum", std::string("\x0d\x0e" "12345678" "\x10\x02", 12), "follows nothing repeatable"},
      {"checksum without picture", std::string("\x03\x0e" "12345678", 10), "does not follow a picture"},
      {"cut-off number", std::string("\x02\x80", 2), "byte 0: the entry is cut off"},
      {"cut-off palette", std::string("\x0c\x01\x02", 3), "the entry is cut off"},
      {"cut-off checksum", std::string("\x0d\x0e\x01", 3), "the entry is cut off"},
      {"number too long", std::string("\x02\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 11), "too long"},
      {"mouse beyond 32 bits", std::string("\x07\x80\x80\x80\x80\x10", 6), "outside 32 bits"},
      {"end of run in no call", std::string("\x0f\x00", 2), "names no call"},
      {"end of run in call 13", std::string("\x0f\x0d", 2), "names no call"},
      {"ticks past 32 bits", std::string("\x01\x80\x80\x80\x80\x10", 6), "ticks leave 32 bits"},
      // Each of a pair of polls repeated 2^22 - 1 times, the longest wait
      // allowed: past 2^36 calls after 8193 pairs.
      {"too many calls", Times(std::string("\x03\x10\xff\xff\xff\x01\x04\x10\xff\xff\xff\x01", 12), 8193),
       "too many calls"},
      {"ticks past 32 bits by repeats", std::string("\x01\x80\x80\x80\x80\x08\x10\x02", 8), "ticks leave 32 bits"},
  };
  for (const Case& c : cases) {
    const std::string message = ParseError(FileWithStream(c.stream));
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    // The counts in these files are still -1, so this also checks that the stream's own fault is
    // reported ahead of counts that don't match.
    EXPECT_NE(message.find("corrupted: call stream"), std::string::npos) << c.name << ": " << message;
  }
}

// Answers that no platform gives, and waits longer than any game makes, are
// refused with the frame and the call where they are.
TEST(DemoFile, AnswersOutsideWhatTheGameSetAreRefused) {
  // Zigzag numbers: 0 is 0, -1 is 1, 1 is 2, 1000 is d0 0f, 639 is fe 09,
  // 640 is 80 0a, INT32_MIN is ff ff ff ff 0f, 8 is 10.
  const std::string range_0_1000("\x09\x00\xd0\x0f", 4);
  struct Case {
    const char* name;
    std::string stream;
    const char* expected;  // "" when the stream is good
  };
  // Calls count from 1 and frames are the pictures shown so far. Setting the range is call 1, so a
  // mouse answer right after it is call 2, and one with a picture between them is call 3 at frame
  // 1. A wait that is too long is reported at the call where it began, and runs of the same entry
  // add up: twice 2^21 + 1 polls make 2^22 + 2.
  const Case cases[] = {
      {"mouse at INT32_MIN", range_0_1000 + std::string("\x07\xff\xff\xff\xff\x0f", 6),
       "corrupted: at frame 0 (call 2): the mouse position -2147483648 is outside the range 0..1000 the game set"},
      {"mouse beyond the range", range_0_1000 + "\x0d\x07\xd2\x0f",
       "at frame 1 (call 3): the mouse position 1001 is outside the range 0..1000"},
      {"mouse at the range's ends", range_0_1000 + std::string("\x07\x00\x07\xd0\x0f", 5), ""},
      {"mouse within the start-up range", std::string("\x07\xfe\x09", 3), ""},
      {"mouse beyond the start-up range", std::string("\x07\x80\x0a", 3),
       "at frame 0 (call 1): the mouse position 640 is outside the range 0..639"},
      {"buttons 8", std::string("\x0d\x0d\x06\x10", 4), "at frame 2 (call 3): the mouse buttons 8 are not a mask"},
      {"buttons -1", std::string("\x06\x01", 2), "the mouse buttons -1 are not a mask of three buttons"},
      {"buttons 7", std::string("\x06\x0e", 2), ""},
      {"ticks going back", std::string("\x01\x04\x01\x01", 4), "at frame 0 (call 2): the tick count goes back by 1"},
      {"ticks standing", std::string("\x01\x00\x10\x05", 4), ""},
      // A wait: the longest allowed, one poll more, and the same written as two runs.
      {"2^22 polls", std::string("\x03\x10\xff\xff\xff\x01", 6), ""},
      {"2^22 + 1 polls", std::string("\x01\x00\x03\x10\x80\x80\x80\x02", 8),
       "at frame 0 (call 2): more than 4194304 equal KeyAvailable calls in a row"},
      {"2^22 + 2 polls in two runs", std::string("\x03\x10\x80\x80\x80\x01\x03\x10\x80\x80\x80\x01", 12),
       "at frame 0 (call 1): more than 4194304 equal KeyAvailable calls in a row"},
  };
  for (const Case& c : cases) {
    const std::string message = ParseError(FileWithStream(c.stream));
    // Good streams need a branch of their own: searching for an empty string succeeds in any
    // message, so the check below would pass whatever the parser said.
    if (*c.expected == '\0') {
      EXPECT_EQ(message, "(no error)") << c.name;
    } else {
      EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
  }
}

TEST(DemoFile, CountsMustMatchTheStream) {
  // A tick, three pictures (two of them by a repeat count), two polls and an
  // end of the run in SetVideoMode: seven calls.
  const std::string stream("\x01\x02\x0d\x10\x02\x03\x03\x0f\x0a", 9);
  // The end of the run counts as a call too: 1 tick + 3 pictures + 2 polls + 1 end = 7.
  const DemoStream decoded = DecodeDemoStream(stream);
  EXPECT_EQ(decoded.Frames, 3);
  EXPECT_EQ(decoded.Calls, 7);
  EXPECT_NO_THROW(Parse(FileWithStream(stream, 3, 7)));
  // Each count is wrong by one while the other is right, so both have to be compared.
  EXPECT_NE(ParseError(FileWithStream(stream, 2, 7)).find("counts do not match"), std::string::npos);
  EXPECT_NE(ParseError(FileWithStream(stream, 3, 8)).find("counts do not match"), std::string::npos);
}

TEST(DemoFile, BusyPollingStaysSmall) {
  // Waits of millions of polls, as the title screen gives, and a thousand frames.
  class SlowKeys : public HeadlessPlatform {
   public:
    bool KeyAvailable() override {
      // The title screen gets 2,999,999 times no and then one yes. The thousand polls of the frame
      // loop stay far from the next multiple, so no frame sees a key. The wait also keeps below
      // the 4194304 equal polls the parser allows.
      if (++polls_ % 3'000'000 == 0) return true;
      return false;
    }
    // There is no script and so no key waiting; the key announced above has to be supplied here.
    std::uint8_t ReadKeyChar() override { return 'x'; }

   private:
    std::int64_t polls_ = 0;
  } inner;
  DemoRecorder recorder(inner, 1, {});
  testing::FakeGame game;
  game.Frames = 1000;
  game.Run(recorder);
  const Demo demo = recorder.Finish(0);
  EXPECT_GT(demo.Calls, 3'000'000);
  // Bounds the stream before it is packed, where the repeat counts must fold the polls together.
  // The bound on the whole file below leaves about a byte and a half a frame, so the packing must
  // also shrink the frames, which are nearly alike.
  EXPECT_LT(recorder.StreamBytes(), 100'000u);
  EXPECT_LT(SerializeDemo(demo).size(), 1'500u);
}

TEST(DemoFile, LoadAndSaveNameTheFile) {
  const fs::path dir = fs::temp_directory_path() / "droskelm-demo-format-test";
  // Accepts a folder left behind by a run that broke off; the files in it are written anew.
  fs::create_directories(dir);
  const fs::path good = dir / "good.demo";
  DemoFileOutput(good).Write(RecordFakeGame());
  EXPECT_EQ(LoadDemo(good).Frames, 41);

  const fs::path cut = dir / "cut.demo";
  {
    const std::string bytes = SerializeDemo(RecordFakeGame());
    // The stream is a temporary, closed at the end of this statement, so the half file is on disk
    // before LoadDemo opens it.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  struct Case {
    fs::path path;
    std::string expected;
  };
  for (const Case& c : {Case{cut, cut.string() + ": truncated"},
                        Case{dir / "missing.demo", (dir / "missing.demo").string() + ": demo file not found"},
                        Case{dir, dir.string() + ": is a folder"}}) {
    try {
      LoadDemo(c.path);
      // Without this a file that loads would pass unnoticed, as the checks stand in the catch
      // block.
      ADD_FAILURE() << c.path << " loaded";
    } catch (const LoadError& e) {
      // Searching backwards from position 0 can match at the very start only, so the message has
      // to begin with the path. The truncated file must arrive as a LoadError like the missing
      // one.
      EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
    }
  }
  // No Write is called: the constructor itself must fail on a path it can't open, so a bad path
  // shows before a run is recorded.
  EXPECT_THROW(DemoFileOutput(dir / "no" / "such" / "folder.demo"), LoadError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dk
