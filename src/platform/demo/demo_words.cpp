// The words of the messages about calls and entries: a call by its name, a
// request with its arguments as its operands' kinds show them.
#include <cstdio>

#include "base/hex.h"
#include "platform/demo/demo_stream.h"

namespace dk {

namespace {

std::string Words(Operand kind, std::int64_t v) {
  switch (kind) {
    case Operand::Mode: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%02llx", static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
      return buf;
    }
    case Operand::Palette: return "palette " + Hex(static_cast<std::uint64_t>(v)).substr(8);
    default: return std::to_string(v);
  }
}

}  // namespace

const char* DemoCallName(DemoCall call) {
  const auto n = static_cast<std::size_t>(call);
  return n >= 1 && n <= kDemoCallCount ? kDemoCalls[n - 1].Name : "?";
}

namespace demo_stream {

// A request shows the operands it keeps, an answer only its name: what the
// game asked is what differs.
std::string DescribeCall(DemoCall call, std::int64_t a, std::int64_t b) {
  std::string s = DemoCallName(call);
  if (call == DemoCall::None || static_cast<std::size_t>(call) > kDemoCallCount) return s;
  const CallDescription& d = Describe(call);
  if (d.Direction != Flow::Asks || d.KeptOperands() == 0) return s;
  s += '(';
  s += Words(d.Operands[0], a);
  if (d.KeptOperands() == 2) s += ", " + Words(d.Operands[1], b);
  s += ')';
  return s;
}

std::string DescribeEntry(const DemoEntry& e) {
  if (e.Op == kOpSync) return "a world checksum";
  if (e.Op == kOpQuit) return "the end of the run in " + std::string(DemoCallName(static_cast<DemoCall>(e.A)));
  return DescribeCall(CallOf(e), e.A, e.B);
}

}  // namespace demo_stream

}  // namespace dk
