#pragma once
// Where sounds may stand in a bank, for every list that places them: the
// manifest of create --from and the writer alike. The lists word their own
// refusals; the rules are these.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "rts/bank.h"

namespace vorlix {

// The highest position a placed bank may give a sound: beyond 10 nothing is
// played, and each position costs a directory entry.
inline constexpr int kMaxPosition = 4095;

// Why one more sound cannot be placed.
struct PlaceRefusal {
    enum Kind { Taken, TooMany } kind = Taken;
    std::size_t earlier = 0; // Taken: the index of the sound placed there before
};

class Placement {
  public:
    static constexpr bool inRange(int position) {
        return position >= 0 && position <= kMaxPosition;
    }
    // An entry name of one to eight bytes; a shorter one is filled to eight.
    static constexpr bool nameFits(std::size_t bytes) {
        return bytes >= 1 && bytes <= static_cast<std::size_t>(kNameSize);
    }
    // A placed bank holds one to ten sounds.
    static constexpr bool countFits(std::size_t sounds) {
        return sounds >= 1 && sounds <= static_cast<std::size_t>(kSounds);
    }

    // Places one more sound: refused when an earlier one has the position, or
    // when ten are placed already.
    std::optional<PlaceRefusal> add(int position) {
        const auto at = std::find(positions_.begin(), positions_.end(), position);
        if (at != positions_.end())
            return PlaceRefusal{PlaceRefusal::Taken,
                                static_cast<std::size_t>(at - positions_.begin())};
        if (positions_.size() == static_cast<std::size_t>(kSounds))
            return PlaceRefusal{PlaceRefusal::TooMany};
        positions_.push_back(position);
        return std::nullopt;
    }
    std::size_t count() const { return positions_.size(); }

  private:
    std::vector<int> positions_;
};

} // namespace vorlix
