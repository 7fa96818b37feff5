#include "base/real.h"

#include <ostream>

namespace dk {

std::ostream& operator<<(std::ostream& os, Real a) { return os << ToDecimal(a); }

}  // namespace dk
