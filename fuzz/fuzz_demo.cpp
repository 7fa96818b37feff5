// Demo files: the parser, and the recorder and player against each other.
//
// The first byte picks what the rest is:
//   0  a demo file whose CRC is set right first, so the fuzzer gets past it
//      into the header, the decompression and the call stream;
//   1  a demo file as it stands;
//   2  a call stream, checked on its own, then wrapped into a file, read
//      back, and answered by a player to calls the remaining bytes choose;
//   3  a run: the bytes choose platform calls and their arguments, made
//      through a recorder; the demo is written, read back and replayed with
//      the same calls, which must get the same answers and no desync; and
//      the same again for the demo cut short after its last call.
// Whatever the bytes, only DemoError (a bad file) and PlatformQuit (the end of
// a replay, or a desync) may come out; anything else is a finding.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/demo/demo.h"
#include "platform/headless/headless_platform.h"

namespace {

// Reads the fuzz bytes as a little program.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int32_t Small() { return static_cast<std::int32_t>(static_cast<std::int8_t>(Byte())); }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  // Mostly small values, now and then anything.
  std::int32_t Value() { return (Byte() & 7) == 0 ? Int() : Small(); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

const std::vector<std::uint8_t>& Picture() {
  static const std::vector<std::uint8_t> picture(64000, 7);
  return picture;
}

void ParseFile(const std::uint8_t* data, std::size_t size, bool fix_crc) {
  std::vector<std::uint8_t> file(data, data + size);
  if (fix_crc && file.size() >= 4) {
    const auto crc = static_cast<std::uint32_t>(crc32(0L, file.data(), static_cast<uInt>(file.size() - 4)));
    for (int i = 0; i < 4; ++i) file[file.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  try {
    const dk::Demo demo = dk::ParseDemo(file.data(), file.size());
    // What reads must write back to what reads the same.
    const std::string again = dk::SerializeDemo(demo);
    const dk::Demo back = dk::ParseDemo(reinterpret_cast<const std::uint8_t*>(again.data()), again.size());
    if (back.Entries != demo.Entries || back.Seed != demo.Seed || back.DataSums != demo.DataSums ||
        back.Frames != demo.Frames || back.Calls != demo.Calls || back.FinalChecksum != demo.FinalChecksum ||
        back.CutShort != demo.CutShort || back.EndSignal != demo.EndSignal) {
      std::abort();
    }
  } catch (const dk::DemoError&) {
  }
}

// One platform call chosen by the bytes; the answer, if the call has one.
struct Call {
  std::uint8_t Kind = 0;
  std::int32_t A = 0, B = 0;
};

std::int64_t Make(dk::Platform& p, const Call& c) {
  switch (c.Kind % 12) {
    case 0: return p.TickCount();
    case 1: p.DelayMs(c.A & 63); return 0;
    case 2: return p.KeyAvailable() ? 1 : 0;
    case 3: return p.ReadKeyChar();
    case 4: return p.ReadMouseButtons();
    case 5: return p.ReadMouseX();
    case 6: p.SetMousePosition(c.A, c.B); return 0;
    case 7: p.SetMouseHorizontalRange(c.A, c.B); return 0;
    case 8: p.SetMouseVerticalRange(c.A, c.B); return 0;
    case 9: p.SetVideoMode(c.A); return 0;
    case 10: {
      dk::DacColours colours{};
      for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>((i * 7 + c.A) & 63);
      p.SetDacColours(colours);
      return 0;
    }
    default: p.ShowScreen(Picture().data()); return 0;
  }
}

void AnswerStream(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::size_t stream_size = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const std::string stream(reinterpret_cast<const char*>(data + 2), stream_size);
  Bytes calls(data + 2 + stream_size, size - 2 - stream_size);
  dk::Demo demo;
  try {
    dk::DemoStream decoded = dk::DecodeDemoStream(stream);
    demo.Frames = decoded.Frames;
    demo.Calls = decoded.Calls;
    demo.Entries = std::move(decoded.Entries);
  } catch (const dk::DemoError&) {
    return;
  }
  demo.DataSums = {1, 2, 3};
  std::string file;
  dk::Demo back;
  try {
    file = dk::SerializeDemo(demo);
    back = dk::ParseDemo(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  } catch (const dk::DemoError&) {
    std::abort();  // a stream that counts must also make a file that reads
  }
  if (back.Entries != demo.Entries || back.Frames != demo.Frames || back.Calls != demo.Calls) std::abort();
  dk::HeadlessPlatform screen;
  dk::DemoPlayer player(back, screen);
  player.SetSyncChecksum([] { return std::uint64_t{0}; });
  try {
    for (int n = 0; n < 512 && calls.More(); ++n) {
      Call c;
      c.Kind = calls.Byte();
      c.A = calls.Value();
      c.B = calls.Value();
      Make(player, c);
    }
    player.Finish(0);
  } catch (const dk::PlatformQuit&) {
  } catch (const dk::DemoError&) {
  }
}

void RecordAndReplay(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::int64_t interval = 1 + in.Byte() % 4;
  struct Answer {
    bool Quit = false;  // the run ended in this call
    std::int64_t Value = 0;
    bool operator==(const Answer&) const = default;
  };
  std::vector<Call> calls;
  std::vector<Answer> answers;
  dk::HeadlessPlatform inner;
  dk::DemoRecorder recorder(inner, 1234, {5, 6});
  recorder.SetSyncChecksum([] { return std::uint64_t{0x9e3779b97f4a7c15ull}; }, interval);
  bool quit = false;
  for (int n = 0; n < 512 && in.More() && !quit; ++n) {
    Call c;
    c.Kind = in.Byte();
    c.A = in.Value();
    c.B = in.Value();
    if (c.Kind >= 240) {
      // Not a call: a key or a button for the platform under the recorder.
      if (c.Kind & 1) {
        inner.Keys().PushChar(static_cast<std::uint8_t>(c.A));
      } else {
        inner.SetButtons(c.A & 7);
      }
      continue;
    }
    calls.push_back(c);
    try {
      answers.push_back({false, Make(recorder, c)});
    } catch (const dk::PlatformQuit&) {
      answers.push_back({true, 0});
      quit = true;
    }
  }
  const dk::Demo demo = recorder.Finish(77);
  std::string file;
  try {
    file = dk::SerializeDemo(demo);
  } catch (const dk::DemoError&) {
    std::abort();
  }
  const dk::Demo back = dk::ParseDemo(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  if (back.Entries != demo.Entries || back.Calls != static_cast<std::int64_t>(calls.size())) std::abort();

  dk::HeadlessPlatform screen;
  dk::DemoPlayer player(back, screen);
  player.SetSyncChecksum([] { return std::uint64_t{0x9e3779b97f4a7c15ull}; });
  for (std::size_t i = 0; i < calls.size(); ++i) {
    Answer answer;
    try {
      answer.Value = Make(player, calls[i]);
    } catch (const dk::DemoDesync&) {
      std::abort();  // the same calls must replay
    } catch (const dk::PlatformQuit&) {
      answer.Quit = true;
    }
    if (!(answer == answers[i])) std::abort();
    if (answer.Quit) break;
  }
  player.Finish(77);  // must not throw: same calls, same end

  // Cut short where the calls end, as a signal would, the demo gives the same
  // answers up to there and then ends the replay.
  const std::string cut_file = dk::SerializeDemo(recorder.CutShort(15, 0x9e3779b97f4a7c15ull));
  const dk::Demo cut = dk::ParseDemo(reinterpret_cast<const std::uint8_t*>(cut_file.data()), cut_file.size());
  dk::HeadlessPlatform cut_screen;
  dk::DemoPlayer cut_player(cut, cut_screen);
  cut_player.SetSyncChecksum([] { return std::uint64_t{0x9e3779b97f4a7c15ull}; });
  for (std::size_t i = 0; i < calls.size() && !answers[i].Quit; ++i) {
    std::int64_t value = 0;
    try {
      value = Make(cut_player, calls[i]);
    } catch (const dk::DemoDesync&) {
      std::abort();
    } catch (const dk::PlatformQuit&) {
      break;
    }
    if (value != answers[i].Value) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 4) {
    case 0: ParseFile(data + 1, size - 1, true); break;
    case 1: ParseFile(data + 1, size - 1, false); break;
    case 2: AnswerStream(data + 1, size - 1); break;
    default: RecordAndReplay(data + 1, size - 1); break;
  }
  return 0;
}
