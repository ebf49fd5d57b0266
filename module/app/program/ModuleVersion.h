// The module's version data (what the about box shows).
#pragma once

#include "VersionInfo.h"

namespace ie {

TVersionInfo ModuleVersionInfo();

}  // namespace ie
