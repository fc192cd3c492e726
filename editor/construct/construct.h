// What the constructions share: the configuration record they keep their
// options in, the new-tag rule, the game, and the record helpers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "common/config_record.h"
#include "editor/map/em_map.h"

namespace construct {

struct Hooks {
    // The live configuration record; empty in tests (a record of defaults).
    std::function<tarvo::ConfigRecord*()> config;
    // Writes the configuration file; it reports its own failure.
    std::function<void()> saveConfig;
};
Hooks& hooks();
tarvo::ConfigRecord& config();
// Writes the options back after a construction.
void saveOptions();

// The smallest tag from 1 up that no sector of the map has.
int newTag();
bool doom2();
bool heretic();

// Whether a value fits a map record's signed 16-bit field.
inline bool fits16(long v) { return v >= -32768 && v <= 32767; }
inline std::int16_t i16(long v) { return static_cast<std::int16_t>(v); }

std::string nameOf(const em_map::LumpName8& n);
// Whether a texture slot holds a texture (two or more characters; "-" is none).
bool textureSet(const em_map::LumpName8& n);

// The map changed: modified mark and redraw request.
void changed();

}  // namespace construct
