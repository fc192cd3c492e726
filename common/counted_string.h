// Counted strings: a length byte followed by room for at most N characters,
// the form of every text field in the configuration file, the data files and
// the shared block. A length byte larger than the room is never trusted: such
// a string reads as empty. Writing cuts the text to the room and leaves the
// bytes behind it as they were.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tarvo {

// True when the length byte at p[0] fits a room of `room` characters.
inline bool countedValid(const std::uint8_t* p, std::size_t room) { return p[0] <= room; }

inline std::string readCounted(const std::uint8_t* p, std::size_t room) {
    if (!countedValid(p, room)) return {};
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

inline void writeCounted(std::uint8_t* p, std::size_t room, std::string_view text) {
    const std::size_t n = std::min(text.size(), std::min<std::size_t>(room, 255));
    p[0] = static_cast<std::uint8_t>(n);
    if (n) std::memcpy(p + 1, text.data(), n);
}

// A counted string embedded in a packed record: sizeof == N + 1.
template <std::size_t N>
struct CountedString {
    static_assert(N >= 1 && N <= 255);
    std::uint8_t length;
    char text[N];

    bool valid() const { return length <= N; }
    std::string str() const { return valid() ? std::string(text, length) : std::string(); }
    void assign(std::string_view s) {
        const std::size_t n = std::min(s.size(), N);
        length = static_cast<std::uint8_t>(n);
        if (n) std::memcpy(text, s.data(), n);
    }
    bool empty() const { return !valid() || length == 0; }
    bool operator==(std::string_view s) const { return valid() && str() == s; }
};

}  // namespace tarvo
