// The shared block: the one definition of the 1237 bytes through which the
// programs of an editing run talk. TARVO owns it; the editor and TARVOFLG
// reach it through the two address numbers on their command lines and change
// it in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sharedblock.h"

namespace tarvo {

struct SharedBlockLayout {
    static constexpr std::size_t kMark = 0;          // string of at most 5: "Tarvo"
    static constexpr std::size_t kReturn = 6;        // flags: one byte each, 0 or 1
    static constexpr std::size_t kPlayMap = 7;
    static constexpr std::size_t kBuild = 8;
    static constexpr std::size_t kGameProgram = 9;   // string of at most 50
    static constexpr std::size_t kDataDir = 60;      // string of at most 50
    static constexpr std::size_t kGameDir = 111;     // string of at most 50
    static constexpr std::size_t kPwadDir = 162;     // string of at most 50
    static constexpr std::size_t kPlayParams = 213;  // string of at most 255
    static constexpr std::size_t kRunProgram = 469;  // string of at most 255
    static constexpr std::size_t kRunParams = 725;   // string of at most 255
    static constexpr std::size_t kEditorArgs = 981;  // string of at most 255
    static constexpr std::size_t kSize = 1237;
};
static_assert(SharedBlockLayout::kSize == platform::sharedblock::kSize);
static_assert(SharedBlockLayout::kEditorArgs + 256 == SharedBlockLayout::kSize);

inline constexpr std::string_view kBlockMark = "Tarvo";
// Separates the items of the editor's argument list.
inline constexpr char kArgSeparator = static_cast<char>(179);
inline constexpr std::string_view kRequiresLauncher = "This program requires TARVO.EXE.";

// A view of the block's bytes with one accessor per field.
class SharedBlock {
public:
    enum Flag { Return, PlayMap, Build };
    enum Text { GameProgram, DataDir, GameDir, PwadDir, PlayParams, RunProgram, RunParams, EditorArgs };

    SharedBlock() = default;
    explicit SharedBlock(std::uint8_t* bytes) : bytes_(bytes) {}
    explicit SharedBlock(platform::sharedblock::Block& block) : bytes_(block.data()) {}

    bool valid() const { return bytes_ != nullptr; }
    std::uint8_t* bytes() { return bytes_; }

    // Zero bytes, the mark, and RETURN on: the launcher's fresh block.
    void initialise();
    bool markValid() const;
    void setMark();

    bool flag(Flag f) const;
    void setFlag(Flag f, bool on);
    void clearFlags();  // RETURN, PLAYMAP and BUILD off

    std::string text(Text t) const;
    void setText(Text t, std::string_view value);  // cut to the field's room
    static std::size_t room(Text t);

    // The editor's argument list as items (separators removed, empty items kept out).
    std::vector<std::string> editorArgItems() const;

private:
    static std::size_t offsetOf(Text t);
    std::uint8_t* bytes_ = nullptr;
};

// The argument list made from parameters: character 179 before each, cut to 255.
std::string joinEditorArgs(const std::vector<std::string>& params);
std::vector<std::string> splitEditorArgs(std::string_view list);

// A decimal address number: digits only, no sign, fits 32 bits.
bool parseAddressNumber(std::string_view text, std::uint32_t& value);

// Opens the launcher's block named by the two address parameters and checks
// its mark: what TARVOSYS and TARVOFLG do before touching it.
bool openLauncherBlock(platform::sharedblock::Block& block, std::string_view segment,
                       std::string_view offset);

}  // namespace tarvo
