// The base frames every knowledge base holds (type descriptions), and the
// formats of a frame's data part.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ie::kb {

enum class TAIDataFormat : uint8_t { dfNone, dfStream, dfXml, dfUncnown };

struct TAIDataFormatInfo {
    const char* Name;
    const char* Description;
};

const TAIDataFormatInfo& DataFormatInfo(TAIDataFormat f);

struct TAIBaseFreim {
    int64_t Id;
    int64_t Type;
    int64_t Value;  // 0 in every row
    TAIDataFormat DataFormat;
    int32_t ConnectCount;
    const char* Description;
};

// 61 rows; row 0 (local constants) is never created.
std::span<const TAIBaseFreim> BaseFreims();

}  // namespace ie::kb
