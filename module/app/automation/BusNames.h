// Names on the session bus: the family's shared interfaces, the core's
// services, and this module's classes. Every creatable class owns one bus
// name and serves a factory at its path; each created object lives at the
// factory's path followed by "/" and its number.
#pragma once

#include <QString>

namespace ie::bus {

// Family-wide interfaces.
inline constexpr char kClassFactory[] = "VE_Dede.ClassFactory";  // CreateInstance() -> o
inline constexpr char kUnknown[] = "VE_Dede.IUnknown";            // Release()
inline constexpr char kVXObject[] = "VE_Dede.IVXObject";
inline constexpr char kVXModule[] = "VE_Dede.IVXModule";
inline constexpr char kServiceCommon[] = "VE_Dede.IService_Common";  // RegisterModule(s, s)

// The core's services, in the order the core client joins them.
inline constexpr char kCoreConfig[] = "VE_Dede.Core_Config";
inline constexpr char kCoreInfo[] = "VE_Dede.Core_Info";
inline constexpr char kCoreWork[] = "VE_Dede.Core_Work";

// This module.
inline constexpr char kLogicService[] = "RI_Vador.Logic";
inline constexpr char kOrbisService[] = "RI_Vador.Orbis";
inline constexpr char kLogicPath[] = "/RI_Vador/Logic";
inline constexpr char kOrbisPath[] = "/RI_Vador/Orbis";
inline constexpr char kILogic[] = "RI_Vador.ILogic";
inline constexpr char kILogicEvents[] = "RI_Vador.ILogicEvents";
inline constexpr char kIOrbis[] = "RI_Vador.IOrbis";

// Error names of failed calls.
inline constexpr char kErrorFailed[] = "RI_Vador.Error.Failed";
inline constexpr char kErrorAccessDenied[] = "RI_Vador.Error.AccessDenied";

// A factory's path for a service name: "/" and the name with "." as "/".
inline QString FactoryPath(const QString& service) {
    return "/" + QString(service).replace('.', '/');
}

}  // namespace ie::bus
