/*
 * Gives typed access to a byte block shared between programs, and packs and unpacks the argument
 * list kept in it. The flag and text accessors turn an enum value into an offset and work directly
 * on the viewed bytes, so they need a view that has some. openLauncherBlock parses the two address
 * numbers, opens the block and then checks its mark.
 */
#include "launcher/shared_block.h"

#include <cstring>

#include "common/counted_string.h"

namespace tarvo {

using L = SharedBlockLayout;

std::size_t SharedBlock::offsetOf(Text t) {
    switch (t) {
    case GameProgram: return L::kGameProgram;
    case DataDir: return L::kDataDir;
    case GameDir: return L::kGameDir;
    case PwadDir: return L::kPwadDir;
    case PlayParams: return L::kPlayParams;
    case RunProgram: return L::kRunProgram;
    case RunParams: return L::kRunParams;
    case EditorArgs: return L::kEditorArgs;
    }
    return L::kEditorArgs;
}

// Counts characters without the length byte, so a field takes one byte more: kGameProgram at 9
// with room 50 ends just before kDataDir at 60.
std::size_t SharedBlock::room(Text t) {
    switch (t) {
    case GameProgram: case DataDir: case GameDir: case PwadDir: return 50;
    default: return 255;
    }
}

void SharedBlock::initialise() {
    // Clearing must come first, as it would wipe the mark and flag set below.
    std::memset(bytes_, 0, L::kSize);
    setMark();
    setFlag(Return, true);
}

void SharedBlock::setMark() { writeCounted(bytes_ + L::kMark, 5, kBlockMark); }

bool SharedBlock::markValid() const {
    // The null test guards the reads after it; the length byte must be exactly 5 before the
    // characters are compared.
    return bytes_ && bytes_[L::kMark] == kBlockMark.size() &&
           std::memcmp(bytes_ + L::kMark + 1, kBlockMark.data(), kBlockMark.size()) == 0;
}

static std::size_t flagOffset(SharedBlock::Flag f) {
    switch (f) {
    case SharedBlock::Return: return L::kReturn;
    case SharedBlock::PlayMap: return L::kPlayMap;
    case SharedBlock::Build: return L::kBuild;
    }
    return L::kReturn;
}

bool SharedBlock::flag(Flag f) const { return bytes_[flagOffset(f)] != 0; }
void SharedBlock::setFlag(Flag f, bool on) { bytes_[flagOffset(f)] = on ? 1 : 0; }
void SharedBlock::clearFlags() {
    setFlag(Return, false);
    setFlag(PlayMap, false);
    setFlag(Build, false);
}

std::string SharedBlock::text(Text t) const { return readCounted(bytes_ + offsetOf(t), room(t)); }
void SharedBlock::setText(Text t, std::string_view value) {
    writeCounted(bytes_ + offsetOf(t), room(t), value);
}

std::vector<std::string> SharedBlock::editorArgItems() const { return splitEditorArgs(text(EditorArgs)); }

std::string joinEditorArgs(const std::vector<std::string>& params) {
    std::string list;
    for (const auto& p : params) {
        list += kArgSeparator;
        list += p;
        if (list.size() >= 255) break;
    }
    if (list.size() > 255) list.resize(255);
    return list;
}

std::vector<std::string> splitEditorArgs(std::string_view list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // With | as separator, "|a||b" gives a and b: the empty stretches fail end > start. At the end
    // of the list start becomes size + 1, which stops the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(kArgSeparator, start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) items.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool parseAddressNumber(std::string_view text, std::uint32_t& value) {
    // Ten digits cannot overflow the 64-bit sum, so the range test can wait until after the loop,
    // where 4294967296 fails.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool openLauncherBlock(platform::sharedblock::Block& block, std::string_view segment,
                       std::string_view offset) {
    std::uint32_t s = 0, o = 0;
    if (!parseAddressNumber(segment, s) || !parseAddressNumber(offset, o)) return false;
    if (!block.open(segment, offset)) return false;
    return SharedBlock(block).markValid();
}

}  // namespace tarvo
