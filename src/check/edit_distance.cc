#include "check/edit_distance.h"

#include <algorithm>
#include <vector>

namespace vek {

int EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the table: for a's prefixes of length i - 2, i - 1 and i.
  const size_t n = b.size() + 1;
  std::vector<int> before(n), previous(n), current(n);
  for (size_t j = 0; j < n; ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (size_t j = 1; j < n; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[n - 1];
}

}  // namespace vek
