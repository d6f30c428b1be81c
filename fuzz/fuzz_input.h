#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace driftscope::fuzz {

// Fuzz input taken apart from the front: bytes and length-prefixed texts, never past the
// end (an exhausted input gives zeros and empty texts).
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest_.empty(); }
    std::uint8_t Byte() {
        if (rest_.empty()) {
            return 0;
        }
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // A text of up to 255 bytes, its length first.
    std::string Text() {
        const std::size_t n = std::min<std::size_t>(Byte(), rest_.size());
        std::string text(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return text;
    }
    std::string_view Rest() {
        const std::string_view all = rest_;
        rest_ = {};
        return all;
    }

private:
    std::string_view rest_;
};

} // namespace driftscope::fuzz
