#pragma once

#include <vector>

namespace korvel::pattern_engine {

/// Follows, group by group, whether the pattern read so far can match the empty text.
class EmptyMatchTracker {
  public:
    /// Starts with the whole pattern as the one open group.
    EmptyMatchTracker() { open_group(); }

    /// A group opens; its first alternative is still empty.
    void open_group() { groups_.push_back({}); }

    /// The innermost group closes and becomes an item of the group around it. Returns whether
    /// it can match the empty text.
    bool close_group() {
        const bool can_be_empty = groups_.back().any_alternative || alternative_can_be_empty();
        groups_.pop_back();
        item(can_be_empty);
        return can_be_empty;
    }

    /// An item (a character, a class, an assertion, a group) joins the current alternative.
    void item(bool can_be_empty) {
        Group& group = groups_.back();
        group.before_last = alternative_can_be_empty();
        group.last = can_be_empty;
    }

    /// A repetition operator that allows zero repetitions follows the last item.
    void last_item_optional() { groups_.back().last = true; }

    /// A '|' ends the current alternative.
    void alternative() {
        Group& group = groups_.back();
        group.any_alternative = group.any_alternative || alternative_can_be_empty();
        group.before_last = true;
        group.last = true;
    }

  private:
    struct Group {
        bool any_alternative = false;  // some finished alternative can match the empty text
        bool before_last = true;       // every item before the last one can
        bool last = true;              // the last item can
    };

    [[nodiscard]] bool alternative_can_be_empty() const {
        return groups_.back().before_last && groups_.back().last;
    }

    std::vector<Group> groups_;
};

}  // namespace korvel::pattern_engine
