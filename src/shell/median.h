// The median of a list of times, for the timing replay's summaries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace dk {

// The middle value, or the mean of the two middle values of an even count;
// 0 for an empty list.
inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
  double median = values[mid];
  if (values.size() % 2 == 0) {
    median = (median + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid))) / 2;
  }
  return median;
}

}  // namespace dk
