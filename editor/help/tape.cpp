/*
 * Runs the adding machine and writes its numbers as text. Typed characters gather in the entry;
 * closing it parses the operand, pushes it on the tape, applies the operator left pending by the
 * close before, and then keeps the new operator pending, so a chain is worked strictly from left
 * to right. While the entry shows a result or an error, the next typed character replaces it
 * whole.
 */
#include "editor/help/tape.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace help {

std::string formatValue(double v) {
    if (!std::isfinite(v)) return {};
    std::vector<char> buf(32);
    const bool whole = v >= -2147483647.0 && v <= 2147483647.0 && v == std::trunc(v);
    // snprintf returns the length it needed, so a text too long for 32 bytes is printed a second
    // time into a buffer of that length plus the terminator.
    for (int pass = 0; pass < 2; ++pass) {
        const int n = whole ? std::snprintf(buf.data(), buf.size(), "%.0f", v)
                            : std::snprintf(buf.data(), buf.size(), "%.10f", v);
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) break;
        buf.resize(static_cast<std::size_t>(n) + 1);
    }
    std::string s = buf.data();
    // Only texts with decimals are trimmed; a whole 100 would otherwise shrink to "1".
    if (!whole) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -1e-12 prints as "-0.0000000000" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

void Tape::type(char c) {
    if (shown_) {
        entry_.clear();
        shown_ = false;
    }
    if (entry_.size() < kEntryLength) entry_.push_back(c);
}

void Tape::erase() {
    if (shown_) {
        entry_.clear();
        shown_ = false;
    } else if (!entry_.empty()) {
        entry_.pop_back();
    }
}

void Tape::push(double value, std::uint8_t op) {
    // Copies from the oldest row down, so each row is read before it is overwritten; the value in
    // row 8 drops out.
    for (std::size_t i = kRows - 1; i > 0; --i) rows_[i] = rows_[i - 1];
    rows_[0] = Row{value, op};
}

void Tape::fail() {
    entry_ = "error";
    shown_ = true;
    pending_ = 0;
    result_ = 0;
}

void Tape::close(char op) {
    if (shown_ && entry_ == "error") return;
    // An entry is digits with at most one point; anything else is refused.
    int points = 0;
    for (char c : entry_) points += c == '.';
    if (points > 1) {
        fail();
        return;
    }
    double value = 0;
    if (!entry_.empty() && entry_ != ".") {
        if (std::sscanf(entry_.c_str(), "%lf", &value) != 1) value = 0;
    }
    push(value, static_cast<std::uint8_t>(op));
    // With nothing pending, the operand becomes the result. That is how "12+30=+8=" goes on from
    // the shown 42 to reach 50.
    switch (pending_) {
        case '+': result_ += value; break;
        case '-': result_ -= value; break;
        case '*': result_ *= value; break;
        case '/':
            if (value == 0) {
                fail();
                return;
            }
            result_ /= value;
            break;
        default: result_ = value; break;
    }
    if (!std::isfinite(result_)) {
        fail();
        return;
    }
    entry_.clear();
    shown_ = false;
    if (op == '=') {
        push(result_, kPlain);
        entry_ = formatValue(result_);
        // A result the entry cannot hold is not shown cut short.
        if (entry_.empty() || entry_.size() > kEntryLength) {
            fail();
            return;
        }
        shown_ = true;
        pending_ = 0;
    } else {
        pending_ = op;
    }
}

}  // namespace help
