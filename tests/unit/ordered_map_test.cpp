#include "korvel/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

std::vector<std::string> keys_of(const OrderedMap<int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

// Small maps are searched in order and large ones through an index; a map that grows from one
// to the other must find, replace and iterate alike.
TEST(OrderedMap, KeepsFirstInsertionOrderAndReplacesInPlaceAtEverySize) {
    OrderedMap<int> map;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string key = "key number " + std::to_string(i);
        map.insert_or_replace(key, i);
        expected.push_back(key);
        // Replacing the first and the newest entry keeps both in place.
        map.insert_or_replace("key number 0", -i);
        map.insert_or_replace(key, i * 10);
        ASSERT_EQ(map.size(), expected.size());
        ASSERT_EQ(keys_of(map), expected);
        ASSERT_EQ(*map.find("key number 0"), i == 0 ? 0 : -i);
        ASSERT_EQ(*map.find(key), i * 10);
        ASSERT_FALSE(map.contains("key number " + std::to_string(i + 1)));
        ASSERT_EQ(map.find("missing"), nullptr);
    }
}

}  // namespace
}  // namespace korvel
