#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace VideoCore {

// String-valued enumerations: each `enum class E` specialises RawValues<E> with its case names in
// declaration order. The raw value and the id are the case name; construction from a raw value is
// an exact, case-sensitive match.
template <typename E>
struct RawValues;

template <typename E>
constexpr std::string_view rawValue(E value) {
    return RawValues<E>::names[static_cast<std::size_t>(value)];
}

template <typename E>
constexpr std::string_view id(E value) {
    return rawValue(value);
}

template <typename E>
constexpr auto allCases() {
    constexpr std::size_t count = RawValues<E>::names.size();
    std::array<E, count> cases{};
    for (std::size_t i = 0; i < count; ++i) cases[i] = static_cast<E>(i);
    return cases;
}

template <typename E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
    const auto& names = RawValues<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == raw) return static_cast<E>(i);
    return std::nullopt;
}

} // namespace VideoCore
