// The program's version data, as the about box shows it. Each field may be
// empty; the program fills it from its build (see module/app).
#pragma once

#include <string>

namespace ie {

struct TVersionInfo {
    std::string ProductName;
    std::string ProductVersion;
    std::string OriginalFilename;
    std::string InternalName;
    std::string FileVersion;
    std::string LegalCopyright;
    std::string CompanyName;
    std::string FileDescription;
};

// The about box's text: each part only when longer than one character, each
// ending with a line break.
std::string AboutText(const TVersionInfo& info);

}  // namespace ie
