// SideDef pages: each page of 64 SideDefs lives either in
// conventional memory or in a 2-KB block of extended memory. Extended-memory
// pages are reached through one cached page; writes go through to the block
// at once, so the block is always current.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace em_map {

class SideDefPages {
public:
    static constexpr int kPerPage = 64;
    // Room for the larger store's table; the store says how many it uses.
    static constexpr int kPages = 1024;
    static constexpr std::size_t kRecordBytes = 30;
    static constexpr std::size_t kPageBytes = kPerPage * kRecordBytes;  // 1920
    static constexpr int kNoPage = 32767;

    SideDefPages() = default;
    ~SideDefPages();
    SideDefPages(const SideDefPages&) = delete;
    SideDefPages& operator=(const SideDefPages&) = delete;

    // Extended memory first (when available), then conventional memory;
    // false when neither could be had. An existing page is left as it is.
    bool allocate(int k);
    void release(int k);
    void releaseAll();
    bool exists(int k) const { return k >= 0 && k < kPages && pages_[k].present; }
    bool inExtendedMemory(int k) const { return exists(k) && pages_[k].xms; }

    // Raw 30-byte access; the caller checks the index. A missing page reads
    // as 30 bytes of 255 and ignores writes.
    void read(int i, std::byte* out);
    void write(int i, const std::byte* in);
    // The slot's bytes as they stand, a deleted record's filler included.
    void readExact(int i, std::byte* out);

    // Whole pages, for loading and saving in bulk (bytes count = kPageBytes).
    void readPage(int k, std::byte* out);
    void writePage(int k, const std::byte* in);

    int cachedPage() const { return cachePage_; }
    int extendedPages() const;
    // Number of XMS moves made so far (for the tests of the cache).
    std::uint64_t moves() const { return moves_; }

private:
    struct Page {
        bool present = false;
        bool xms = false;
        std::uint16_t handle = 0;
        std::unique_ptr<std::byte[]> mem;
    };
    bool loadCache(int k);
    void moveOrDie(bool toBlock, int k);

    std::array<Page, kPages> pages_{};
    std::array<std::byte, kPageBytes> cache_{};
    int cachePage_ = kNoPage;
    std::uint64_t moves_ = 0;
};

}  // namespace em_map
