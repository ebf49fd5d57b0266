// Decides whether typed input is a complete command: its parentheses
// balance and no string is left open. Prompts use it for multi-line entry.
#pragma once

#include <string>

namespace ie {

bool IsCompleteInput(const std::string& text);

}  // namespace ie
