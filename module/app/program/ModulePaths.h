// The module's derived folders: "Configs", "Logs" and "DataBase" beside the
// executable. When that folder cannot be written (an installed program),
// they move under the user's XDG folders; RI_VADOR_ROOT, when set, takes
// the executable folder's place (tests, portable set-ups).
#pragma once

#include <string>

namespace ie {

struct TModulePaths {
    std::string Configs;   // each ends with "/"
    std::string Logs;
    std::string DataBase;
};

TModulePaths DeriveModulePaths(const std::string& exeDir);

}  // namespace ie
