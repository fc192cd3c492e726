/*
 * Edits the records of a level in place, or sums them up as text. The mirror and the shift work in
 * two phases: they first test the values they will change against the 16-bit range and then write,
 * so a failure leaves the level as it was. The deathmatch conversion and the shuffle have no
 * failure result; the first depends on the order of the things, the second on the seed, which
 * drives a generator that belongs to that one call. The report changes nothing and takes its byte
 * counts from the caller.
 */
#include "nodebuilder/transforms.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace korvex {

// Fills the 31 words from the seed by a linear congruence, then steps the generator 310 times, ten
// rounds of the table, and drops those outputs. Unsigned arithmetic wraps, as the sequence
// requires. A zero seed works too, since the added 12345 keeps the later words from all being
// zero.
void BsdRandom::seed(std::uint32_t seed) {
    state_[0] = seed;
    for (int i = 1; i < 31; ++i) state_[i] = 1103515245u * state_[i - 1] + 12345u;
    // The front index must start 3 ahead of the rear one: that gap is the generator's separion,
    // and next() keeps it by moving both together.
    front_ = 3;
    rear_ = 0;
    for (int i = 0; i < 310; ++i) next();
}

// Adds the rear word into the front word, modulo 2^32, and returns the sum without its lowest bit,
// which keeps the result from being negative. The full sum stays in the table, because later steps
// feed on it.
std::int32_t BsdRandom::next() {
    state_[front_] += state_[rear_];
    auto result = static_cast<std::int32_t>(state_[front_] >> 1);
    // Each index wraps on its own at 31, so the distance between them stays 3 around the ring.
    if (++front_ >= 31) front_ = 0;
    if (++rear_ >= 31) rear_ = 0;
    return result;
}

namespace {

bool isMonster(int type) {
    switch (type) {
        case 7: case 9: case 16: case 58: case 64: case 65: case 66: case 67: case 68: case 69:
        case 71: case 84: case 87: case 88: case 89:
            return true;
        default:
            return type >= 3001 && type <= 3006;
    }
}

bool isWeapon(int type) { return type == 82 || (type >= 2001 && type <= 2006); }

// Things that keep their place when the level is randomised.
bool keepsPlace(int type) {
    // The gaps between 25 and 81, namely 58, 64 to 69 and 71, are types that isMonster() accepts,
    // so monsters there can still move. A type not listed here may move.
    return (type >= 1 && type <= 4) || type == 11 || type == 14 || (type >= 25 && type <= 57) ||
           (type >= 59 && type <= 63) || type == 70 || (type >= 72 && type <= 81) || type == 2028 ||
           type == 2035;
}

// Takes a long so that the caller can add before testing; a sum already cut to 16 bits would
// always pass.
bool fits16(long v) { return v >= -32768 && v <= 32767; }

}  // namespace

// The first pass sets flags and swaps items, the second deals out monsters and weapons by their
// order in THINGS, and the last one clears two sector types. Reordering the things beforehand
// therefore changes which one becomes what.
void dmit(Level& level, int version) {
    std::vector<Thing>& things = level.things;
    std::vector<Sector>& sectors = level.sectors;
    static const int kTable[][2] = {
        {2, 2022},    {3, 2023},    {4, 2024},    {5, 2013},    {6, 2024},    {10, 2013},
        {12, 2013},   {13, 2022},   {15, 8},      {18, 2019},   {19, 2022},   {20, 2018},
        {21, 2024},   {22, 2023},   {23, 2023},   {24, 8},      {34, 2011},   {35, 2035},
        {38, 17},     {39, 17},     {40, 17},     {2007, 2048}, {2008, 2049}, {2010, 2046},
        {2014, 2011}, {2015, 2018}, {2025, 2019}, {2047, 17},   {2026, 2013}, {2028, 2011}};
    // Given to the first seven weapons in this order, whatever they were before; later ones become
    // 2001.
    static const int kWeapons[] = {2005, 2002, 2004, 2002, 2004, 2003, 2006};
    int monsters = 0, weapons = 0;
    for (Thing& t : things) {
        t.flags = 23;
        if (version == 1) {
            // The scan goes on after a match. That is harmless because no replacement in the table
            // is also a key: 2014 becomes 2011 and no row changes 2011 again. A new row must keep
            // this true.
            for (const auto& row : kTable)
                if (t.type == row[0]) t.type = static_cast<std::int16_t>(row[1]);
        } else if (t.type == 2011 || t.type == 2012) {
            t.type = 2014;
        }
    }
    for (Thing& t : things) {
        if (isMonster(t.type)) {
            // The running count picks the new type: monsters 0 and 1 become 3005, 2 to 16 become
            // 3004, 17 to 26 become 9, 27 to 41 become 3006, and the rest turn into an item that
            // depends on the version.
            int k = monsters++;
            if (k < 2) t.type = 3005;
            else if (k < 17) t.type = 3004;
            else if (k < 27) t.type = 9;
            else if (k < 42) t.type = 3006;
            else t.type = version == 1 ? 2012 : 2014;
        } else if (isWeapon(t.type)) {
            int k = weapons++;
            t.type = static_cast<std::int16_t>(k < 7 ? kWeapons[k] : 2001);
        }
    }
    for (Sector& s : sectors) {
        if (s.type == 7) {
            s.type = 0;
            s.floorFlat = map_records::name8("FLAT1_1");
        } else if (s.type == 5) {
            s.type = 0;
            s.floorFlat = map_records::name8("FWATER1");
        }
    }
}

// Positions and angles stay with their records; what travels is the type and flags of the things
// that may move. Two shuffled lists are paired up at the end, so the same level and seed give the
// same result.
void rand_thing(Level& level, long seed) {
    std::vector<Thing>& things = level.things;
    // A fixed starting order makes the result depend less on how THINGS was stored. The sort is
    // stable, so things on the same point keep their stored order.
    std::stable_sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    // The copy supplies types and flags. It must be taken before the loop below writes to the
    // things, or values already handed out would be read again.
    std::vector<Thing> copy = things;
    std::stable_sort(copy.begin(), copy.end(),
                     [](const Thing& a, const Thing& b) { return a.type < b.type; });
    const std::int64_t count = static_cast<std::int64_t>(things.size());
    if (count == 0) return;
    BsdRandom rng(static_cast<std::uint32_t>(seed));
    // The generator can return 2147483647 itself: that index is kept in range.
    auto index = [count](std::int32_t r) {
        // Scales a draw to 0 .. count - 1 in 64 bits, since the product overflows 32. With 40
        // things, 1073741823 gives 19, while 2147483647 gives 40 and is cut to 39.
        std::int64_t i = count * r / 2147483647;
        return static_cast<std::size_t>(std::min(i, count - 1));
    };
    // Each round uses four draws, two for each list. They are separate statements because the
    // order of evaluating call arguments is not fixed, and another order would give another level
    // for the same seed.
    for (std::int64_t n = 0; n < count; ++n) {
        std::size_t a = index(rng.next());
        std::size_t b = index(rng.next());
        std::swap(things[a], things[b]);
        std::size_t c = index(rng.next());
        std::size_t e = index(rng.next());
        std::swap(copy[c], copy[e]);
    }
    // Walks both lists side by side, skipping things that keep their place in each, so a movable
    // place receives the next movable type.
    std::size_t next = 0;
    for (Thing& t : things) {
        if (keepsPlace(t.type)) continue;
        while (next < copy.size() && keepsPlace(copy[next].type)) ++next;
        // Both lists hold the same records and so equally many movable ones; the break only guards
        // the read below.
        if (next >= copy.size()) break;
        t.type = copy[next].type;
        t.flags = copy[next].flags;
        ++next;
    }
}

bool flip(Level& level, std::string& error) {
    std::vector<Thing>& things = level.things;
    std::vector<Vertex>& vertices = level.vertices;
    std::vector<LineDef>& lineDefs = level.lineDefs;
    std::vector<Node>& nodes = level.nodes;
    std::vector<Seg>& segs = level.segs;
    // Returns false so that a check can set the error and leave in one statement.
    auto bad = [&](const char* what, std::size_t i) {
        error = std::string(what) + " " + std::to_string(i) + " lies at x -32768 and has no mirror image";
        return false;
    };
    // In 16 bits -32768 is the one value whose negative, 32768, does not fit. All the checks come
    // before the first write.
    for (std::size_t i = 0; i < things.size(); ++i)
        if (things[i].x == -32768) return bad("THING", i);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (vertices[i].x == -32768) return bad("VERTEX", i);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.x == -32768 || n.dx == -32768 || n.rightBox.left == -32768 ||
            n.rightBox.right == -32768 || n.leftBox.left == -32768 || n.leftBox.right == -32768)
            return bad("NODE", i);
    }
    for (Thing& t : things) t.x = static_cast<std::int16_t>(-t.x);
    for (Vertex& v : vertices) v.x = static_cast<std::int16_t>(-v.x);
    // A mirror turns right into left. Reversing the line as well puts its first side back on the
    // right, so the side numbers need no change.
    for (LineDef& l : lineDefs) std::swap(l.start, l.end);
    for (Node& n : nodes) {
        // The old node is copied because the two halves trade places and would otherwise be read
        // after being overwritten.
        Node o = n;
        n.x = static_cast<std::int16_t>(-o.x);
        n.dx = static_cast<std::int16_t>(-o.dx);
        n.rightBox.top = o.leftBox.top;
        n.rightBox.bottom = o.leftBox.bottom;
        // Negation reverses the order on the x axis, so the old right edge becomes the new left
        // one: a box from 256 to 512 becomes -512 to -256.
        n.rightBox.left = static_cast<std::int16_t>(-o.leftBox.right);
        n.rightBox.right = static_cast<std::int16_t>(-o.leftBox.left);
        n.leftBox.top = o.rightBox.top;
        n.leftBox.bottom = o.rightBox.bottom;
        n.leftBox.left = static_cast<std::int16_t>(-o.rightBox.right);
        n.leftBox.right = static_cast<std::int16_t>(-o.rightBox.left);
        // The partition keeps its dy and negates dx, which leaves the old left half on its right;
        // the children must follow their boxes.
        n.rightChild = o.leftChild;
        n.leftChild = o.rightChild;
    }
    for (Seg& s : segs) {
        std::swap(s.start, s.end);
        // Mirroring turns an angle a into 180 degrees - a, and reversing the seg adds another 180,
        // which leaves -a. A seg at 16384 becomes -16384, and -32768, half a turn, maps to itself.
        s.angle = static_cast<std::int16_t>(-static_cast<std::uint16_t>(s.angle));
    }
    return true;
}

bool shift(Level& level, int dx, int dy, int dz, std::string& error) {
    std::vector<Thing>& things = level.things;
    std::vector<Vertex>& vertices = level.vertices;
    std::vector<Node>& nodes = level.nodes;
    std::vector<Sector>& sectors = level.sectors;
    // Sums are tested as long, before narrowing, and the first one out of range is named in the
    // error.
    auto check = [&](long v, const char* what, std::size_t i) {
        if (fits16(v)) return true;
        error = std::string(what) + " " + std::to_string(i) + " would be shifted out of range (" +
                std::to_string(v) + ")";
        return false;
    };
    for (std::size_t i = 0; i < things.size(); ++i)
        if (!check(long{things[i].x} + dx, "THING", i) || !check(long{things[i].y} + dy, "THING", i))
            return false;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!check(long{vertices[i].x} + dx, "VERTEX", i) ||
            !check(long{vertices[i].y} + dy, "VERTEX", i))
            return false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        // A node's dx and dy are absent here and below: they are a direction, which a shift does
        // not change.
        for (long v : {long{n.x}, long{n.rightBox.left}, long{n.rightBox.right}, long{n.leftBox.left},
                       long{n.leftBox.right}})
            if (!check(v + dx, "NODE", i)) return false;
        for (long v : {long{n.y}, long{n.rightBox.top}, long{n.rightBox.bottom}, long{n.leftBox.top},
                       long{n.leftBox.bottom}})
            if (!check(v + dy, "NODE", i)) return false;
    }
    for (std::size_t i = 0; i < sectors.size(); ++i)
        if (!check(long{sectors[i].floor} + dz, "SECTOR", i) ||
            !check(long{sectors[i].ceiling} + dz, "SECTOR", i))
            return false;

    // The narrowing loses nothing because the checks above covered the same fields; a field added
    // to one part belongs in the other too.
    auto add = [](std::int16_t& v, int d) { v = static_cast<std::int16_t>(v + d); };
    for (Thing& t : things) add(t.x, dx), add(t.y, dy);
    for (Vertex& v : vertices) add(v.x, dx), add(v.y, dy);
    for (Node& n : nodes) {
        add(n.x, dx);
        add(n.rightBox.left, dx), add(n.rightBox.right, dx);
        add(n.leftBox.left, dx), add(n.leftBox.right, dx);
        add(n.y, dy);
        add(n.rightBox.top, dy), add(n.rightBox.bottom, dy);
        add(n.leftBox.top, dy), add(n.leftBox.bottom, dy);
    }
    for (Sector& s : sectors) add(s.floor, dz), add(s.ceiling, dz);
    return true;
}

std::string emstat(const Level& level, const LevelSizes& sizes) {
    char buf[256];
    std::string out;
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative value on
    // error. The clamp to 0 .. 255 keeps the append within the written text and leaves out the
    // final zero.
    auto line = [&](int n) { out.append(buf, static_cast<std::size_t>(std::max(0, std::min(n, 255)))); };

    int minX = 32767, minY = 32767, maxX = -32768, maxY = -32768;
    long highest = -1;
    const long vertexCount = static_cast<long>(level.vertices.size());
    long oneSided = 0;
    for (const LineDef& l : level.lineDefs) {
        if (l.side2 == -1) ++oneSided;
        // Only vertices that a LineDef uses count towards the bounds, so points added for segs do
        // not widen the map. Indices outside the list are passed over.
        for (int v : {int{l.start}, int{l.end}}) {
            if (v < 0 || v >= vertexCount) continue;
            highest = std::max<long>(highest, v);
            const Vertex& p = level.vertices[static_cast<std::size_t>(v)];
            minX = std::min<int>(minX, p.x);
            maxX = std::max<int>(maxX, p.x);
            minY = std::min<int>(minY, p.y);
            maxY = std::max<int>(maxY, p.y);
        }
    }
    // With no usable LineDef vertex the starting extremes are still in place, so the map is
    // reported as (0,0) to (0,0).
    if (highest < 0) minX = minY = maxX = maxY = 0;
    const long lineCount = static_cast<long>(level.lineDefs.size());
    line(std::snprintf(buf, sizeof buf, "\tMap...........(%d,%d) to (%d,%d)\n", minX, minY, maxX, maxY));
    line(std::snprintf(buf, sizeof buf, "\tThings........%ld (%ld bytes)\n",
                       static_cast<long>(level.things.size()), sizes.things));
    line(std::snprintf(buf, sizeof buf, "\tLines.........%ld: %d 1-sided, %ld 2-sided (%ld bytes)\n",
                       lineCount, static_cast<int>(oneSided), lineCount - oneSided, sizes.lineDefs));
    line(std::snprintf(buf, sizeof buf, "\tSides.........%ld (%ld bytes)\n",
                       static_cast<long>(level.sideDefs.size()), sizes.sideDefs));
    // The split takes the vertices up to the highest one a LineDef uses as line vertices and those
    // after it as seg vertices. An unused vertex below that index counts for lines.
    line(std::snprintf(buf, sizeof buf, "\tVertices......%ld: %d for lines, %ld for segs (%ld bytes)\n",
                       vertexCount, static_cast<int>(highest + 1), vertexCount - (highest + 1),
                       sizes.vertices));
    line(std::snprintf(buf, sizeof buf, "\tSegs..........%ld (%ld bytes)\n",
                       static_cast<long>(level.segs.size()), sizes.segs));
    line(std::snprintf(buf, sizeof buf, "\tSubsectors....%ld (%ld bytes)\n",
                       static_cast<long>(level.subSectors.size()), sizes.subSectors));
    line(std::snprintf(buf, sizeof buf, "\tNodes.........%ld (%ld bytes)\n",
                       static_cast<long>(level.nodes.size()), sizes.nodes));
    int special = 0, secret = 0;
    for (const Sector& s : level.sectors) {
        // A sector of type 9 is counted in both totals, so secret is a part of special, not an
        // addition to it.
        if (s.type != 0) ++special;
        if (s.type == 9) ++secret;
    }
    line(std::snprintf(buf, sizeof buf, "\tSectors.......%ld: %d special, %d secret (%ld bytes)\n",
                       static_cast<long>(level.sectors.size()), special, secret, sizes.sectors));
    // An empty reject also reads as zeroed, since all_of is true for an empty range.
    bool zeroed = std::all_of(level.reject.begin(), level.reject.end(), [](std::uint8_t b) { return b == 0; });
    line(std::snprintf(buf, sizeof buf, "\tReject........%s (%ld bytes)\n", zeroed ? "zeroed" : "non-zeroed",
                       sizes.reject));
    int columns = 0, rows = 0;
    // Columns and rows are the third and fourth words of the blockmap; a shorter one is reported
    // as 0 x 0.
    if (level.blockmap.size() >= 4) {
        columns = level.blockmap[2];
        rows = level.blockmap[3];
    }
    line(std::snprintf(buf, sizeof buf, "\tBlockmap......%d x %d (%ld bytes)\n", columns, rows, sizes.blockmap));
    return out;
}

}  // namespace korvex
