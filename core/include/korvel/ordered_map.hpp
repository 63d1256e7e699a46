#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel {

/// A map from text keys to values that iterates in order of first insertion. Inserting a key
/// that is already present replaces the value in the earlier entry's place.
template <typename Value>
class OrderedMap {
  public:
    using Entry = std::pair<std::string, Value>;

    void insert_or_replace(std::string key, Value value) {
        auto [found, inserted] = index_.try_emplace(key, entries_.size());
        if (inserted) {
            entries_.emplace_back(std::move(key), std::move(value));
        } else {
            entries_[found->second].second = std::move(value);
        }
    }

    /// Makes room for `count` entries in all.
    void reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    /// The value under `key`, or nullptr.
    [[nodiscard]] const Value* find(const std::string& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }

    [[nodiscard]] bool contains(const std::string& key) const { return index_.contains(key); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace korvel
