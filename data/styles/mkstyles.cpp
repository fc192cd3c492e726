// Writes the binary sector-style files (51-byte records) from SESTYLES.TXT:
// mkstyles SESTYLES.TXT OUTDIR writes OUTDIR/SESTYLE1.DAT, SESTYLE2.DAT and
// SESTYLEH.DAT. A build-time tool; the editor reads and writes the records.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Appends a length byte and then exactly room bytes, cut or padded with zeros, so the field takes
// room + 1 bytes whatever the text. "ABC" with room 20 gives 3, the letters and 17 zeros.
void putCounted(std::string& out, const std::string& text, std::size_t room) {
    const std::size_t n = text.size() < room ? text.size() : room;
    out.push_back(static_cast<char>(n));
    for (std::size_t i = 0; i < room; ++i) out.push_back(i < n ? text[i] : '\0');
}

// Fixed 8 bytes: longer names are cut, shorter ones padded with zeros, and only ASCII a to z are
// raised to capitals.
void putName(std::string& out, const std::string& name) {
    for (std::size_t i = 0; i < 8; ++i) {
        char c = i < name.size() ? name[i] : '\0';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        out.push_back(c);
    }
}

// Two bytes, low byte first: 160 becomes A0 00 and -1 becomes FF FF.
void putI16(std::string& out, int v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkstyles SESTYLES.TXT OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mkstyles: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string doom1, doom2, heretic, line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '|')) f.push_back(field);
        // Empty fields in the middle count, but an empty last one yields no token, so a line
        // ending in '|' after seven fields is rejected.
        if (f.size() != 8) {
            std::fprintf(stderr, "mkstyles: %s line %d: 8 fields expected\n", argv[1], lineNumber);
            return 1;
        }
        // The order of these calls is the record layout: 21 bytes of text, three names of 8 and
        // three numbers of 2 make 51.
        std::string record;
        putCounted(record, f[1], 20);
        putName(record, f[2]);
        putName(record, f[3]);
        putName(record, f[4]);
        try {
            putI16(record, std::stoi(f[5]));
            putI16(record, std::stoi(f[6]));
            putI16(record, std::stoi(f[7]));
        } catch (...) {
            std::fprintf(stderr, "mkstyles: %s line %d: bad number\n", argv[1], lineNumber);
            return 1;
        }
        // The first field lists the target files by letter, so "12" puts the same record into both
        // Doom files. Records keep the order of the source lines.
        if (f[0].find('1') != std::string::npos) doom1 += record;
        if (f[0].find('2') != std::string::npos) doom2 += record;
        if (f[0].find('H') != std::string::npos) heretic += record;
    }
    const std::string dir = argv[2];
    // Reached only when every line was good, so a bad source leaves the existing files alone. A
    // game without records still gets an empty file.
    for (const auto& [name, data] : {std::pair<const char*, const std::string*>{"SESTYLE1.DAT", &doom1},
                                     {"SESTYLE2.DAT", &doom2}, {"SESTYLEH.DAT", &heretic}}) {
        std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(data->data(), static_cast<std::streamsize>(data->size()));
        if (!out) {
            std::fprintf(stderr, "mkstyles: cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
