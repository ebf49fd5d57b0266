#include "packages/DefaultPackages.h"

namespace ie {

std::unique_ptr<TUserPackage> CreateDefaultPackage(TFunctionPackage which) {
    switch (which) {
    default: return nullptr;
    }
}

}  // namespace ie
