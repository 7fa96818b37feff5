// A BIOS-like keyboard buffer of characters. A key without a character goes
// in as two characters, 0 and its scan code, taken by two reads as the DOS
// run-time gave them. Both halves go in together or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace dk {

class KeyBuffer {
 public:
  // capacity 0 means unbounded.
  explicit KeyBuffer(std::size_t capacity = 0) : capacity_(capacity) {}

  // A key press: ascii 0 means "no character", then scan is queued after it.
  bool PushKey(std::uint8_t ascii, std::uint8_t scan) {
    const std::size_t need = ascii == 0 ? 2 : 1;
    if (capacity_ != 0 && chars_.size() + need > capacity_) return false;
    chars_.push_back(ascii);
    if (ascii == 0) chars_.push_back(scan);
    return true;
  }
  // One raw character, exactly as given.
  bool PushChar(std::uint8_t c) {
    if (capacity_ != 0 && chars_.size() + 1 > capacity_) return false;
    chars_.push_back(c);
    return true;
  }
  bool Available() const { return !chars_.empty(); }
  // 0 when empty (callers test Available first).
  std::uint8_t Read() {
    if (chars_.empty()) return 0;
    const std::uint8_t c = chars_.front();
    chars_.pop_front();
    return c;
  }
  std::size_t Size() const { return chars_.size(); }
  void Clear() { chars_.clear(); }

 private:
  std::size_t capacity_;
  std::deque<std::uint8_t> chars_;
};

}  // namespace dk
