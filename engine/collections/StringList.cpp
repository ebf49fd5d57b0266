// Shared helpers of the string lists and the other lists' failures.
#include "collections/StringList.h"

namespace ie {

void RaiseListError(const std::string& message) { throw EListError(message); }

// The bad index is written into the message.
void RaiseListIndexError(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // A CR LF pair is one break, so "a\r\nb" gives "a" and "b", while "a\n\nb" gives "a",
            // "" and "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last break becomes the final line; a trailing break adds no empty line.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace ie
