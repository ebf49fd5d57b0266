/*
 * Holds two constant tables: the name and description of each data-part format, and the 61 base
 * frames that describe the built-in types. Both are arrays with static storage, so the reference
 * and span handed out stay valid for the whole run of the program.
 */
#include "BaseFreims.h"

namespace ie::kb {

namespace {

// Rows follow the enumerator order of TAIDataFormat, because DataFormatInfo indexes this array by
// the enum's numeric value: dfXml (2) selects the third row.
constexpr TAIDataFormatInfo kDataFormats[] = {
    {"None", "Нет данных"},
    {"Stream", "Поток байтов"},
    {"Xml", "XML формат"},
    {"Uncnown", "Не изветсно"},
};

constexpr auto X = TAIDataFormat::dfXml;

// Each row is {Id, Type, Value, DataFormat, ConnectCount, Description}. Frames 0 and 1 have type
// 0, and every other frame has type 1. Ids are not contiguous (7 and 12 to 15 are absent, for
// instance), so a frame must be found by its Id field, not by its position in the array.
constexpr TAIBaseFreim kBaseFreims[] = {
    {0, 0, 0, X, 0, "Локальные константы"},
    {1, 0, 0, X, 0, "Базовый фрейм описания типов"},
    {2, 1, 0, X, 0, "Базовый фрейм описания записей (record)"},
    {3, 1, 0, X, 0, "Базовый фрейм описания объектов"},
    {4, 1, 0, X, 0, "Базовый фрейм описания массивов"},
    {5, 1, 0, X, 0, "Базовый фрейм описания property"},
    {6, 1, 0, X, 0, "Базовый фрейм описания method"},
    {8, 1, 0, X, 0, "Bit"},
    {9, 1, 0, X, 0, "BitFuzzy"},
    {10, 1, 0, X, 0, "Bool"},
    {11, 1, 0, X, 0, "BoolFuzzy"},
    {16, 1, 0, X, 0, "AITypeUInt"},
    {17, 1, 0, X, 0, "AITypeUInt08"},
    {18, 1, 0, X, 0, "AITypeUInt16"},
    {19, 1, 0, X, 0, "AITypeUInt32"},
    {20, 1, 0, X, 0, "AITypeUInt64"},
    {24, 1, 0, X, 0, "AITypeInt"},
    {25, 1, 0, X, 0, "AITypeInt08"},
    {26, 1, 0, X, 0, "AITypeInt16"},
    {27, 1, 0, X, 0, "AITypeInt32"},
    {28, 1, 0, X, 0, "AITypeInt64"},
    {32, 1, 0, X, 0, "AITypeFloat"},
    {33, 1, 0, X, 0, "AITypeFloat32"},
    {34, 1, 0, X, 0, "AITypeFloat64"},
    {48, 1, 0, X, 0, "AITypeDateTime"},
    {49, 1, 0, X, 0, "AITypeDateTime32"},
    {50, 1, 0, X, 0, "AITypeDateTime64"},
    {64, 1, 0, X, 0, "AITypeChar"},
    {65, 1, 0, X, 0, "AITypeChar08"},
    {66, 1, 0, X, 0, "AITypeChar16"},
    {80, 1, 0, X, 0, "AITypeString"},
    {81, 1, 0, X, 0, "AITypeWord"},
    {82, 1, 0, X, 0, "AITypeWordsComb"},
    {83, 1, 0, X, 0, "AITypeSemanticUnit"},
    {84, 1, 0, X, 0, "AITypeSugPart"},
    {85, 1, 0, X, 0, "AITypeSuggestion"},
    {96, 1, 0, X, 0, "AITypeGraph"},
    {97, 1, 0, X, 0, "AITypeGraph2D"},
    {98, 1, 0, X, 0, "AITypeGraph3D"},
    {112, 1, 0, X, 0, "AITypeRule"},
    {113, 1, 0, X, 0, "AITypeRuleFuzzy"},
    {114, 1, 0, X, 0, "AITypeRules"},
    {128, 1, 0, X, 0, "AITypeTask"},
    {129, 1, 0, X, 0, "AITypeTasks"},
    {144, 1, 0, X, 0, "AITypeAction"},
    {145, 1, 0, X, 0, "AITypeActions"},
    {255, 1, 0, X, 0, "AITypeSource"},
    {256, 1, 0, X, 0, "AITypeKB"},
    {257, 1, 0, X, 0, "AITypeKBMemory"},
    {258, 1, 0, X, 0, "AITypeKBFile"},
    {259, 1, 0, X, 0, "AITypeKBFileCashe"},
    {260, 1, 0, X, 0, "AITypeKBNet"},
    {261, 1, 0, X, 0, "AITypeKBNetCasheMemory"},
    {262, 1, 0, X, 0, "AITypeKBNetCasheFile"},
    {263, 1, 0, X, 0, "AITypeKBNetCasheFileMemory"},
    {272, 1, 0, X, 0, "AITypeVX"},
    {273, 1, 0, X, 0, "AITypeWorld"},
    {274, 1, 0, X, 0, "AITypeAgent"},
    {275, 1, 0, X, 0, "AITypeModule"},
    {276, 1, 0, X, 0, "AITypeAgentMain"},
    {277, 1, 0, X, 0, "AITypeModuleMain"},
};

// Ties the row count to the 61 stated in the header; adding or removing a row fails the build
// until both agree.
static_assert(std::size(kBaseFreims) == 61);

}  // namespace

// There is no range check, so only the four enumerators of TAIDataFormat are valid arguments.
const TAIDataFormatInfo& DataFormatInfo(TAIDataFormat f) { return kDataFormats[size_t(f)]; }

// The span covers the whole array, row 0 included, so skipping that row is up to the caller.
std::span<const TAIBaseFreim> BaseFreims() { return kBaseFreims; }

}  // namespace ie::kb
