// File access of configuration documents.
#pragma once

#include <string>

namespace ie::xml {

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes the bytes to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so the previous file survives any failure. Missing
// parent folders are created; an existing file's permissions are kept.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace ie::xml
