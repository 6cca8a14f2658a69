#include "tools/map_pairing.h"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>

namespace vek::maps {

std::vector<Placed> Compare(const Scenery& source, const Scenery& created) {
  std::vector<Placed> placed;
  for (int cls = 1; cls <= kClassCount; ++cls) {
    std::vector<const Element*> a, b;
    for (const Element& e : source.elements) {
      if (e.cls == cls) a.push_back(&e);
    }
    for (const Element& e : created.elements) {
      if (e.cls == cls) b.push_back(&e);
    }
    std::vector<int> partner(b.size(), -1);
    std::vector<bool> taken(a.size(), false);
    // Each pass gives every unpaired element of the created file the first unpaired one of the
    // source with the same key; the keys are looked up, so a class of thousands stays quick.
    auto pairBy = [&](auto key) {
      std::map<decltype(key(*a[0])), std::deque<size_t>> waiting;
      for (size_t i = 0; i < a.size(); ++i) {
        if (!taken[i]) waiting[key(*a[i])].push_back(i);
      }
      for (size_t j = 0; j < b.size(); ++j) {
        if (partner[j] >= 0) continue;
        auto it = waiting.find(key(*b[j]));
        if (it == waiting.end() || it->second.empty()) continue;
        partner[j] = static_cast<int>(it->second.front());
        taken[it->second.front()] = true;
        it->second.pop_front();
      }
    };
    if (!a.empty()) {
      // A text key: GCC 12 at -O3 misreads the byte comparison of vector keys as an overread.
      pairBy([](const Element& e) { return std::string(e.bytes.begin(), e.bytes.end()); });
      pairBy([](const Element& e) { return std::make_pair(e.view.east(), e.view.north()); });
      pairBy([](const Element&) { return 0; });
    }
    for (size_t j = 0; j < b.size(); ++j) {
      Placed p;
      p.element = b[j];
      if (partner[j] < 0) {
        p.change = Change::kAdded;
      } else {
        p.before = a[static_cast<size_t>(partner[j])];
        p.change = p.before->bytes == b[j]->bytes ? Change::kUnchanged : Change::kChanged;
      }
      placed.push_back(std::move(p));
    }
    for (size_t i = 0; i < a.size(); ++i) {
      if (!taken[i]) placed.push_back({a[i], a[i], Change::kRemoved});
    }
  }
  return placed;
}

}  // namespace vek::maps
