/*
 * Keeps two files of 8-byte names and answers whether a texture belongs to the IWAD. create()
 * writes the wall list, which isIwadTexture() bisects through record(), either in the file or in a
 * copy held in memory during a search series. fillExtra() runs such a series to sift a PWAD's
 * names into the extra file, and rewind() with nextName() reads a list back. Lookups rely on the
 * wall names arriving sorted, since nothing here sorts them.
 */
#include "editor/map/texture_lists.h"

#include <cstring>
#include <span>

#include "common/wad.h"
#include "editor/map/map_host.h"
#include "platform/memory.h"

namespace em_map {

TextureLists& textureLists() {
    static TextureLists t;
    return t;
}

namespace {
std::span<const std::byte> bytesOf(const wad::LumpName& n) {
    return std::span<const std::byte>(reinterpret_cast<const std::byte*>(n.data()), 8);
}
}  // namespace

int TextureLists::create(const std::vector<std::string>& iwadWallTextures, const std::string& directory) {
    closeAndDelete();
    names_[Wall] = wad::joinPath(directory, "WALLSWAP.$$$");
    names_[Extra] = wad::joinPath(directory, "EXTRSWAP.$$$");
    for (int l = 0; l < 2; ++l) {
        const int err = files_[l].open(names_[l], platform::dosfs::OpenMode::Create);
        if (err != 0) return err;
    }
    std::vector<std::byte> all;
    all.reserve(iwadWallTextures.size() * 8);
    for (const std::string& t : iwadWallTextures) {
        const wad::LumpName n = wad::normaliseName(t);
        const auto b = bytesOf(n);
        all.insert(all.end(), b.begin(), b.end());
    }
    if (const int err = files_[Wall].write(all); err != 0) return err;
    // The counts are set only after the write succeeds; until then closeAndDelete() has left them
    // at 0, so lookups find nothing.
    counts_[Wall] = static_cast<int>(iwadWallTextures.size());
    counts_[Extra] = 0;
    return 0;
}

bool TextureLists::record(int i, wad::LumpName& out) {
    if (i < 0 || i >= counts_[Wall]) return false;
    if (inMemory_) {
        out = memory_[static_cast<std::size_t>(i)];
        return true;
    }
    ++fileProbes_;
    std::byte buf[8];
    if (files_[Wall].seek(static_cast<std::int64_t>(i) * 8) != 0 || !files_[Wall].readExact(buf)) return false;
    std::memcpy(out.data(), buf, 8);
    return true;
}

void TextureLists::beginSearchSeries() {
    if (inMemory_ || !files_[Wall].isOpen()) return;
    const std::uint32_t size = static_cast<std::uint32_t>(counts_[Wall]) * 8;
    // With 100 names the list takes 800 bytes, so the largest free block must exceed 11040.
    if (platform::memory::largestFreeBlock() <= size + 10240) return;
    if (!platform::memory::reserve(size)) return;
    memory_.assign(static_cast<std::size_t>(counts_[Wall]), wad::LumpName{});
    std::vector<std::byte> all(size);
    if (files_[Wall].seek(0) != 0 || !files_[Wall].readExact(all)) {
        // Without the copy the series still works, as record() goes on reading the file; only the
        // reservation has to be returned.
        memory_.clear();
        platform::memory::release(size);
        return;
    }
    for (int i = 0; i < counts_[Wall]; ++i)
        std::memcpy(memory_[static_cast<std::size_t>(i)].data(), all.data() + static_cast<std::size_t>(i) * 8, 8);
    inMemory_ = true;
}

void TextureLists::endSearchSeries() {
    if (!inMemory_) return;
    // The size comes from the copy itself, so it must be taken before clear().
    platform::memory::release(static_cast<std::uint32_t>(memory_.size() * 8));
    memory_.clear();
    inMemory_ = false;
}

bool TextureLists::isIwadTexture(const std::string& name) {
    const wad::LumpName want = wad::normaliseName(name);
    int low = 0, high = counts_[Wall];
    int last = -1;
    // The name can only be in [low, high). As low moves to mid and not past it, the search ends
    // when mid repeats: among 8 names, one sorting after them all probes 4, 6 and 7, then gets 7
    // again and fails. An empty list fails at once in record().
    for (;;) {
        const int mid = (low + high) / 2;
        if (mid == last) return false;
        last = mid;
        wad::LumpName rec{};
        if (!record(mid, rec)) return false;
        const int c = std::memcmp(rec.data(), want.data(), 8);
        if (c == 0) return true;
        if (c < 0) low = mid;
        else high = mid;
    }
}

int TextureLists::fillExtra(const std::vector<std::string>& pwadTextures) {
    if (!files_[Extra].isOpen()) return 0;
    files_[Extra].truncate(0);
    files_[Extra].seek(0);
    // One series spans all the lookups, so the wall list is read at most once if it fits in
    // memory.
    beginSearchSeries();
    std::vector<std::byte> out;
    int n = 0;
    for (const std::string& t : pwadTextures) {
        if (isIwadTexture(t)) continue;
        const wad::LumpName name = wad::normaliseName(t);
        const auto b = bytesOf(name);
        out.insert(out.end(), b.begin(), b.end());
        ++n;
    }
    endSearchSeries();
    if (files_[Extra].write(out) != 0) return 0;
    counts_[Extra] = n;
    return n;
}

void TextureLists::rewind(List l) { cursor_[l] = 0; }

bool TextureLists::nextName(List l, std::string& out) {
    if (cursor_[l] >= counts_[l] || !files_[l].isOpen()) return false;
    std::byte buf[8];
    // The place is sought anew for each name, because probes of the wall list move the same file's
    // position. The cursor advances only after a good read.
    if (files_[l].seek(static_cast<std::int64_t>(cursor_[l]) * 8) != 0 || !files_[l].readExact(buf)) return false;
    ++cursor_[l];
    wad::LumpName n{};
    std::memcpy(n.data(), buf, 8);
    out = wad::nameText(n);
    return true;
}

void TextureLists::closeAndDelete() {
    endSearchSeries();
    for (int l = 0; l < 2; ++l) {
        if (files_[l].isOpen()) {
            files_[l].close();
            platform::dosfs::removeFile(names_[l]);
        }
        counts_[l] = 0;
        cursor_[l] = 0;
    }
}

}  // namespace em_map
