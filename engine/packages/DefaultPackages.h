// Creates the built-in package object (with its functions) for a member of
// TFunctionPackages.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "functions/UserPackage.h"

namespace ie {

// nullptr for a package this build does not carry.
std::unique_ptr<TUserPackage> CreateDefaultPackage(TFunctionPackage which);

// Whether the built-in package creates a function of this name. An engine
// creates a package when one of its names is first looked up: a program
// that uses two packages never builds the other seven.
bool DefaultPackageHas(TFunctionPackage which, std::string_view name);
// The names DefaultPackageHas knows for the package, sorted.
std::vector<std::string_view> DefaultPackageNames(TFunctionPackage which);

}  // namespace ie
