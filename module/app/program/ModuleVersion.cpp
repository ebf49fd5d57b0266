#include "program/ModuleVersion.h"

namespace ie {

TVersionInfo ModuleVersionInfo() {
    TVersionInfo v;
    v.ProductName = "RI_Vador";
    v.ProductVersion = IE_MODULE_VERSION;
    v.OriginalFilename = "RI_Vador";
    v.InternalName = "RI_Vador";
    v.FileVersion = IE_MODULE_VERSION;
    v.LegalCopyright = "";
    v.CompanyName = "";
    v.FileDescription = "Модуль логического вывода";
    return v;
}

}  // namespace ie
