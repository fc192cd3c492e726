// CFGSET: writes a configuration file from FIELD=VALUE words, for set-up
// scripts and tests that need a configuration without the full-screen editor.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"

namespace tarvo {

// Sets one field by its record name; false with a reason for an unknown field
// or a value that does not fit.
bool setConfigField(ConfigRecord& record, std::string_view field, std::string_view value,
                    std::string& reason);

// "cfgset FILE [FIELD=VALUE ...]": starts from the file when it reads, else
// from the defaults; writes the file and creates its palette file when missing.
int runConfigSetter(const std::vector<std::string>& params);

}  // namespace tarvo
