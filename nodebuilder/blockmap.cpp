/*
 * Turns a level's LineDefs into the BLOCKMAP lump: four header words, one offset per block, then
 * the block lists. A first pass checks the vertex numbers and finds the bounds that fix the grid,
 * walkBlocks then yields a (block, LineDef) pair for each block passed, and a counting sort groups
 * the pairs by block. The size is checked before the lump is put together.
 */
#include "nodebuilder/blockmap.h"

#include <algorithm>
#include <vector>

namespace korvex {

bool buildBlockmap(Level& level, std::string& error) {
    const auto& lines = level.lineDefs;
    const auto& verts = level.vertices;
    const std::int32_t vertexCount = static_cast<std::int32_t>(verts.size());

    // With no LineDefs these start values make both sizes negative, which max(0, ...) below turns
    // into an empty 0 x 0 grid.
    std::int32_t minX = 32767, minY = 32767, maxX = -32768, maxY = -32768;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::int16_t v : {lines[i].start, lines[i].end}) {
            // Checked before the number is used as an index; the walking loop further down relies
            // on it.
            if (v < 0 || v >= vertexCount) {
                error = "LineDef " + std::to_string(i) + " refers to a missing vertex";
                return false;
            }
            minX = std::min<std::int32_t>(minX, verts[v].x);
            maxX = std::max<std::int32_t>(maxX, verts[v].x);
            minY = std::min<std::int32_t>(minY, verts[v].y);
            maxY = std::max<std::int32_t>(maxY, verts[v].y);
        }
    }
    const std::int32_t originX = minX - 8, originY = minY - 8;
    // For x from 0 to 300 the origin is -8 and (300 + 8 + 128) / 128 gives 3 columns.
    const std::int32_t columns = std::max(0, (maxX - originX + 128) / 128);
    const std::int32_t rows = std::max(0, (maxY - originY + 128) / 128);
    const BlockGrid grid = BlockGrid::make(originX, originY, columns, rows);
    const std::int64_t blocks = static_cast<std::int64_t>(columns) * rows;

    // Walk every LineDef; record (block, LineDef) and sort by block, which
    // keeps each block's LineDefs in index order as appending would.
    std::vector<std::uint32_t> perBlock(static_cast<std::size_t>(blocks) + 1, 0);
    std::vector<std::pair<std::int32_t, std::int32_t>> hits;
    hits.reserve(lines.size() * 3);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Vertex a = verts[lines[i].start], b = verts[lines[i].end];
        walkBlocks(grid, a.x, a.y, b.x, b.y, [&](std::int32_t k) {
            hits.emplace_back(k, static_cast<std::int32_t>(i));
            ++perBlock[k];
            return true;
        });
    }

    // Header, offsets, a leading 0 and closing -1 per block, and one word per hit: a 3 x 2 grid
    // with 4 hits takes 4 + 6 + 12 + 4 = 26 words.
    const std::int64_t words = 4 + blocks + 2 * blocks + static_cast<std::int64_t>(hits.size());
    if (words > 65535) {
        error = "<<error: BLOCKMAP too large; must reduce map size>>";
        return false;
    }
    // Counting sort: hits arrive in LineDef order, so a stable placement
    // keeps every block's list ascending.
    std::vector<std::uint32_t> start(static_cast<std::size_t>(blocks) + 1, 0);
    for (std::int64_t k = 0; k < blocks; ++k) start[k + 1] = start[k] + perBlock[k];
    std::vector<std::int32_t> sorted(hits.size());
    {
        // A copy moves forward as the lists fill, because `start` is still needed below for the
        // bounds of each list.
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (const auto& [k, line] : hits) sorted[fill[k]++] = line;
    }

    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(words));
    out.push_back(static_cast<std::int16_t>(originX));
    out.push_back(static_cast<std::int16_t>(originY));
    out.push_back(static_cast<std::int16_t>(columns));
    out.push_back(static_cast<std::int16_t>(rows));
    std::int64_t next = 4 + blocks;
    for (std::int64_t k = 0; k < blocks; ++k) {
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(next)));
        next += 2 + perBlock[k];
    }
    for (std::int64_t k = 0; k < blocks; ++k) {
        out.push_back(0);
        for (std::uint32_t n = start[k]; n < start[k + 1]; ++n)
            out.push_back(static_cast<std::int16_t>(sorted[n]));
        out.push_back(-1);
    }
    // Assigned only here, so a failed build leaves the level's earlier blockmap as it was.
    level.blockmap = std::move(out);
    return true;
}

}  // namespace korvex
