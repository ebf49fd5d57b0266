/*
 * Picks the module's folders. A writable base, which is RI_VADOR_ROOT when non-empty and otherwise
 * the executable folder, gets Configs, Logs and DataBase subfolders. Otherwise each folder goes
 * under its XDG base in a "RI_Vador" subfolder.
 */
#include "program/ModulePaths.h"

#include <cstdlib>
#include <unistd.h>

namespace ie {

namespace {

std::string WithSlash(std::string dir) {
    // An empty string stays empty, so a missing base fails the write test instead of becoming "/".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// $NAME, or $HOME followed by `fallback` when it is unset or not absolute.
std::string XdgDir(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A relative value such as "cfg" is ignored. If HOME is unset too, the result is the fallback
    // on its own, e.g. "/.config/".
    if (value && value[0] == '/') return WithSlash(value);
    const char* home = std::getenv("HOME");
    return WithSlash(std::string(home ? home : "") + fallback);
}

}  // namespace

TModulePaths DeriveModulePaths(const std::string& exeDir) {
    const char* root = std::getenv("RI_VADOR_ROOT");
    const std::string base = WithSlash(root && *root ? root : exeDir);
    // access checks write permission for the real user; if it fails, all three folders move to the
    // XDG set.
    if (!base.empty() && access(base.c_str(), W_OK) == 0)
        return {base + "Configs/", base + "Logs/", base + "DataBase/"};
    return {XdgDir("XDG_CONFIG_HOME", "/.config") + "RI_Vador/Configs/",
            XdgDir("XDG_STATE_HOME", "/.local/state") + "RI_Vador/Logs/",
            XdgDir("XDG_DATA_HOME", "/.local/share") + "RI_Vador/DataBase/"};
}

}  // namespace ie
