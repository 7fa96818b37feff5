/*
 * Reads input scripts into a list of ScriptEvent, line by line, and stops at the first bad line
 * with a ScriptError that names it. LoadScript fetches the file's bytes and hands them to
 * ParseScript, which finds the verb, cuts comments, checks the frame number and then reads the
 * rest by the verb's own rules. Frame numbers may repeat but not fall, and HeadlessPlatform relies
 * on that order when it walks the list.
 */
#include "platform/headless/script.h"

#include "base/files.h"
#include "base/os.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

namespace dk {

namespace {

constexpr std::int64_t kMaxFrame = 1'000'000'000;

// Strips '\r' too, which std::getline leaves at the end of a line from a CRLF file.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes the whole string or nothing: "12a", "+" and "" fail. On failure *out keeps its value.
bool ParseInt(const std::string& s, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
  if (s.empty()) return false;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  // Eighteen characters, sign and leading zeros included, always fit in 64 bits, so strtoll cannot
  // overflow.
  if (s.size() > 18) return false;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& name) {
  std::vector<ScriptEvent> events;
  std::istringstream lines(text);
  std::string raw;
  int line_no = 0;
  std::int64_t last_frame = 0;
  while (std::getline(lines, raw)) {
    ++line_no;
    // Always throws, so the code after a call to it can count on the check having passed. The line
    // number counts blank and comment lines too.
    auto fail = [&](const std::string& why) -> void {
      throw ScriptError(name + ":" + std::to_string(line_no) + ": " + why);
    };
    // A '#' starts a comment, except as the character of a key or text event,
    // where it stands for itself ("5 key #").
    std::string line = raw;
    {
      // The verb has to be known before a comment can be cut: "5 mouse 3 # left" loses its tail,
      // "5 key #" keeps its '#'.
      std::istringstream probe(line);
      std::string f, verb;
      probe >> f >> verb;
      if (verb != "key" && verb != "text") {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
      } else if (!f.empty() && f[0] == '#') {
        line.clear();
      }
    }
    line = Trim(line);
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string frame_text, verb;
    in >> frame_text >> verb;
    std::int64_t frame = 0;
    if (!ParseInt(frame_text, 0, kMaxFrame, &frame)) {
      fail("frame number " + QuoteForMessage(frame_text) + " is not a whole number in 0.." + std::to_string(kMaxFrame));
    }
    // Equal frames are fine: their events take effect together, in file order.
    if (frame < last_frame) fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(last_frame));
    last_frame = frame;
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    ScriptEvent ev;
    ev.Frame = frame;
    if (verb == "key") {
      if (rest.empty()) fail("key needs a name");
      // One name; what follows it may only be a comment.
      const auto space = rest.find_first_of(" \t");
      // "key a # jump" leaves "a"; "key a b" is refused.
      if (space != std::string::npos) {
        const std::string after = Trim(rest.substr(space));
        if (!after.empty() && after[0] != '#') fail("key takes one name, not \"" + rest + "\"");
        rest = rest.substr(0, space);
      }
      std::int64_t code = 0;
      // Names come first, then codes, then single characters. So "key 7" is code 7 and not the
      // digit, while "key +" fails as a number and falls through to the character '+'.
      if (rest == "esc") ev.Char = 27;
      else if (rest == "tab") ev.Char = 9;
      else if (rest == "space") ev.Char = 32;
      else if (rest == "enter") ev.Char = 13;
      else if (rest == "backspace") ev.Char = 8;
      else if (ParseInt(rest, 0, 255, &code))
        ev.Char = static_cast<std::uint8_t>(code);
      else if (rest.size() == 1 && static_cast<unsigned char>(rest[0]) > 32 && static_cast<unsigned char>(rest[0]) < 127)
        ev.Char = static_cast<std::uint8_t>(rest[0]);
      else
        fail("unknown key " + QuoteForMessage(rest) + " (a character, esc, tab, space, enter, backspace or 0..255)");
      ev.Kind = ScriptEvent::Type::Key;
      events.push_back(ev);
    } else if (verb == "text") {
      if (rest.empty()) fail("text needs characters");
      // One key event per byte, all at the same frame. Spaces inside the text and any '#' are
      // typed too: "5 text a # b" gives five events. A character of several UTF-8 bytes gives as
      // many events.
      for (char c : rest) {
        ev.Kind = ScriptEvent::Type::Key;
        ev.Char = static_cast<std::uint8_t>(c);
        events.push_back(ev);
      }
    } else if (verb == "mouse") {
      std::int64_t dx = 0;
      if (!ParseInt(rest, -1'000'000, 1'000'000, &dx)) fail("mouse needs a whole number dx, not " + QuoteForMessage(rest));
      ev.Kind = ScriptEvent::Type::Mouse;
      ev.Value = static_cast<std::int32_t>(dx);
      events.push_back(ev);
    } else if (verb == "buttons") {
      std::int64_t mask = 0;
      // The mask replaces the one before it, so "buttons 0" lets go of all of them.
      if (!ParseInt(rest, 0, 7, &mask)) fail("buttons needs a mask 0..7, not " + QuoteForMessage(rest));
      ev.Kind = ScriptEvent::Type::Buttons;
      ev.Value = static_cast<std::int32_t>(mask);
      events.push_back(ev);
    } else if (verb.empty()) {
      fail("an event needs a verb after the frame number");
    } else {
      fail("unknown verb " + QuoteForMessage(verb) + " (key, text, mouse or buttons)");
    }
  }
  return events;
}

std::vector<ScriptEvent> LoadScript(const std::filesystem::path& path) {
  const std::string bytes = ReadRegularFile(path, "script", kMaxScriptBytes);
  // Text holds no zero bytes, so one marks a binary file, or UTF-16 text, before any line is
  // parsed.
  if (bytes.find('\0') != std::string::npos) throw ScriptError(Utf8OfPath(path) + ": not a text file");
  return ParseScript(bytes, Utf8OfPath(path));
}

}  // namespace dk
