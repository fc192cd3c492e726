// The editor's view of the XMS driver: whether it may be used ("/X" turns it
// off), the last error code and the driver's error texts.
#pragma once
#include <cstdint>
#include <string>

namespace em_map::xms {

// True when a driver is present and "/X" did not switch it off.
bool available();
void setDisabled(bool disabled);  // "/X"
std::uint8_t lastError();
void setLastError(std::uint8_t code);
// The text for an XMS error code; "Unknown XMS error" for codes not listed.
std::string errorText(std::uint8_t code);

}  // namespace em_map::xms
