// The five map records as the editor names them: the suite's records
// (common/map_records.h), and the editor's own markers and flag bits.
#pragma once
#include <cstdint>

#include "common/map_records.h"

namespace em_map {

using map_records::LumpName8;
using map_records::Thing;
using map_records::LineDef;
using map_records::SideDef;
using map_records::Vertex;
using map_records::Sector;
using map_records::kThingBytes;
using map_records::kLineDefBytes;
using map_records::kSideDefBytes;
using map_records::kVertexBytes;
using map_records::kSectorBytes;
using map_records::decode;
using map_records::encode;
using map_records::name8;
using map_records::operator==;
namespace le = map_records::le;

// LineDef flag bits.
enum LineFlag : std::int16_t {
    kBlockAll = 1 << 0,
    kBlockEnemy = 1 << 1,
    kTwoSided = 1 << 2,
    kUpperPegged = 1 << 3,
    kLowerPegged = 1 << 4,
    kSecretWall = 1 << 5,
    kBlockSound = 1 << 6,
    kNeverMap = 1 << 7,
    kStartOnMap = 1 << 8,
};

// "No object" and the second-side offset of a side reference.
inline constexpr int kNoObject = 32767;
inline constexpr int kSecondSide = 16384;

// Deleted-slot markers.
inline constexpr std::int16_t kDeletedCoord = -32768;
inline constexpr std::int16_t kDeletedLight = -32768;

}  // namespace em_map
