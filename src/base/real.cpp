/*
 * Prints either kind of real through the shared 80-bit form, so equal bits give equal text.
 */
#include "base/real.h"

#include <ostream>

namespace dk {

std::ostream& operator<<(std::ostream& os, SoftReal a) { return os << decimal::FormatDecimal(a.ToBinary80()); }
#if defined(DROSKELM_HAVE_X87_REAL)
// Built even when DROSKELM_SOFT_REAL makes Real the soft type.
std::ostream& operator<<(std::ostream& os, X87Real a) { return os << decimal::FormatDecimal(a.ToBinary80()); }
#endif

}  // namespace dk
