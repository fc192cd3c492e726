// The calculator's adding-machine logic: the entry being typed, the paper
// tape of eight rows and the running result, without any drawing.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace help {

class Tape {
public:
    static constexpr int kRows = 8;
    static constexpr std::size_t kEntryLength = 15;
    static constexpr std::uint8_t kEmpty = 255;
    static constexpr std::uint8_t kPlain = 0;

    struct Row {
        double value = 0;
        std::uint8_t op = kEmpty;  // kEmpty, kPlain, or '+', '-', '*', '/', '='
    };

    // Row 1 is the newest, row 8 the oldest.
    const Row& row(int n) const { return rows_[static_cast<std::size_t>(n - 1)]; }
    // The entry as typed, or the result or "error" shown in its place.
    const std::string& entry() const { return entry_; }

    // A digit or "."; a shown result or error is replaced by a new number.
    void type(char c);
    // Deletes the last character of the entry.
    void erase();
    // Closes the entry as an operand with '+', '-', '*', '/' or '='.
    void close(char op);

private:
    void push(double value, std::uint8_t op);
    void fail();

    std::array<Row, kRows> rows_{};
    std::string entry_;
    bool shown_ = false;     // the entry shows a result (or an error)
    double result_ = 0;
    char pending_ = 0;       // the operator waiting for its right operand
};

// How a value is written: without decimals when whole and within 32 bits,
// else with 10 decimals, trailing zeros dropped; "error" when the text would
// be wider than `maxWidth` pixels (measured with `width`) or not a number.
template <class Width>
std::string showValue(double v, int maxWidth, Width width);
std::string formatValue(double v);

template <class Width>
std::string showValue(double v, int maxWidth, Width width) {
    const std::string s = formatValue(v);
    return s.empty() || width(s) > maxWidth ? std::string("error") : s;
}

}  // namespace help
