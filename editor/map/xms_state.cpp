/*
 * Holds the disabled flag and the last error code for the whole program, and turns error codes
 * into text. Nothing here links the two: a caller stores a code with setLastError and passes one
 * to errorText itself.
 */
#include "editor/map/xms_state.h"

#include "platform/xms.h"

namespace em_map::xms {
namespace {
bool gDisabled = false;
// Stays until the next setLastError; a later success does not clear it unless the caller stores 0.
std::uint8_t gLastError = 0;
}  // namespace

// The flag is tested first, so the platform is not asked about a driver while XMS is switched off.
bool available() { return !gDisabled && platform::xms::present(); }
void setDisabled(bool disabled) { gDisabled = disabled; }
std::uint8_t lastError() { return gLastError; }
void setLastError(std::uint8_t code) { gLastError = code; }

// Codes in the gaps, such as 0x83, reach the default, and so does the initial 0: errorText(0)
// gives "Unknown XMS error", not an empty text.
std::string errorText(std::uint8_t code) {
    switch (code) {
        case 0x80: return "Function not implemented";
        case 0x81: return "VDISK device detected";
        case 0x82: return "A20 Error occured";
        case 0x8E: return "General driver error";
        case 0x8F: return "Fatal driver error";
        case 0x90: return "HMA does not exist";
        case 0x91: return "HMA is already in use";
        case 0x92: return "Size is smaller then /HMAMIN= parameter";
        case 0x93: return "HMA not allocated";
        case 0x94: return "A20 line still enabled";
        case 0xA0: return "No more free extended memory";
        case 0xA1: return "No more XMS handles";
        case 0xA2: return "Invalid handle";
        case 0xA3: return "Invalid source handle";
        case 0xA4: return "Invalid source offset";
        case 0xA5: return "Invalid destination handle";
        case 0xA6: return "Invalid destination offset";
        case 0xA7: return "Invalid length";
        case 0xA8: return "Move resulted in overlap";
        case 0xA9: return "Parity error";
        case 0xAA: return "Block not locked";
        case 0xAB: return "Block locked";
        case 0xAC: return "Block lock count overflow";
        case 0xAD: return "Lock failure";
        case 0xB0: return "Smaller UMB available";
        case 0xB1: return "No UMBs available";
        case 0xB2: return "Invalid UMB segment number";
        default: return "Unknown XMS error";
    }
}

}  // namespace em_map::xms
