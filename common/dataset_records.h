// The record formats of the editor's compiled data files, which TARVOCFG
// writes and the editor reads: one definition for both sides.
#pragma once
#include <cstddef>
#include <string_view>

namespace dataset_records {

// Flat list (FLORLSTx.DAT): 35-byte records.
inline constexpr std::size_t kFlatRecordSize = 35;
// Wall texture list (WALLLSTx.DAT, a PWAD's texture list): 16-byte entries,
// the name (8 bytes), the definition's position in the WAD (int32), then the
// width, height, patch count and one-patch mark, a byte each.
inline constexpr std::size_t kWallEntrySize = 16;
// Patch index: 8-byte records.
inline constexpr std::size_t kPatchRecordSize = 8;
// Action list: 97-byte records.
inline constexpr std::size_t kActionRecordSize = 97;
// Styles file: 51-byte records.
inline constexpr std::size_t kStyleRecordSize = 51;
// Help index: 37-byte records after a header record of this name.
inline constexpr std::size_t kHelpRecordSize = 37;
inline constexpr std::string_view kHelpHeaderName = "*** HELP INDEX FILE ***";

}  // namespace dataset_records
