// Creates the built-in package object (with its functions) for a member of
// TFunctionPackages.
#pragma once

#include <memory>

#include "functions/UserPackage.h"

namespace ie {

// nullptr for a package this build does not carry.
std::unique_ptr<TUserPackage> CreateDefaultPackage(TFunctionPackage which);

}  // namespace ie
