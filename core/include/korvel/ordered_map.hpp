#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel {

/// A map from text keys to values that iterates in order of first insertion. Inserting a key
/// that is already present replaces the value in the earlier entry's place. Most maps of a
/// chain hold a few entries, which are searched in order; a hash index is built only once a
/// map grows past that, so that reading thousands of steps does not allocate one per map.
template <typename Value>
class OrderedMap {
  public:
    using Entry = std::pair<std::string, Value>;

    void insert_or_replace(std::string key, Value value) {
        if (const auto found = position(key)) {
            entries_[*found].second = std::move(value);
            return;
        }
        entries_.emplace_back(std::move(key), std::move(value));
        if (!index_.empty()) {
            index_.emplace(entries_.back().first, entries_.size() - 1);
        } else if (entries_.size() > kSearchedInOrder) {
            index_.reserve(entries_.size());
            for (std::size_t at = 0; at < entries_.size(); ++at) {
                index_.emplace(entries_[at].first, at);
            }
        }
    }

    /// Makes room for `count` entries in all.
    void reserve(std::size_t count) { entries_.reserve(count); }

    /// The value under `key`, or nullptr.
    [[nodiscard]] const Value* find(const std::string& key) const {
        const auto found = position(key);
        return found ? &entries_[*found].second : nullptr;
    }

    [[nodiscard]] bool contains(const std::string& key) const { return position(key).has_value(); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }

    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

  private:
    static constexpr std::size_t kSearchedInOrder = 8;

    /// Where `key` is among the entries.
    [[nodiscard]] std::optional<std::size_t> position(const std::string& key) const {
        if (!index_.empty()) {
            const auto found = index_.find(key);
            return found == index_.end() ? std::nullopt : std::optional(found->second);
        }
        for (std::size_t at = 0; at < entries_.size(); ++at) {
            if (entries_[at].first == key) {
                return at;
            }
        }
        return std::nullopt;
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace korvel
