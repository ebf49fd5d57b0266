// Names of the family's log service on the session bus. Each service owns
// the bus name of its program id and serves a class factory at the path
// made from that name; created objects answer RegisterClient and ToLog.
#pragma once

namespace ie::logbus {

inline constexpr char kServiceInfo[] = "KTV_LogSystem.Service_Info";
inline constexpr char kServiceConfig[] = "KTV_LogSystem.Service_Config";
inline constexpr char kServiceWork[] = "KTV_LogSystem.Service_Work";

// Family-wide interfaces of created objects.
inline constexpr char kClassFactory[] = "VE_Dede.ClassFactory";  // CreateInstance() -> o
inline constexpr char kUnknown[] = "VE_Dede.IUnknown";            // Release()

// The log service's object interface:
//   RegisterClient(i logId, s logName) -> i logId   (the identifier, possibly changed)
//   ToLog(i type, i group, s text)                  (type 0..3, group 0..9)
inline constexpr char kLogService[] = "KTV_LogSystem.IService";

}  // namespace ie::logbus
