/*
 * Holds the knowledge base's seven table descriptions as static data, gives the two table lists
 * and a lookup by name, and maps field type and join codes to names. TKbTableListRecords turns a
 * list into the packed TTableList records of CheckDbApi, which the structure library reads back
 * with pointers into these descriptions. Index kind 2 becomes the primary key and kind 1 a unique
 * index when the library creates tables.
 */
#include "KbSchema.h"

#include <cstring>

namespace ie::kb {

namespace {

// Frame tables (kind 2). A frame has many connections, so the connection
// table's key is the pair (Id, Con), not Id alone.
const TKbTable kFreims{"Freims", 2,
    {{"Id", 3, 0, true, "Идентификатор"},
     {"Typ", 3, 0, true, "Тип фрейма"},
     {"DTCreate", 9, 0, true, "Дата создания"},
     {"DataSize", 3, 0, true, "Размер данных"},
     {"ConnectCount", 3, 0, true, "Колличество связей"},
     {"Data", 14, 0, false, "Данные"}},
    {{"IndexFreimId", "Id", 2}}};

// Index kind 2 here makes the pair (Id, Con) the primary key, and the plain index on Con is
// created separately.
const TKbTable kConnects{"Connects", 2,
    {{"Id", 3, 0, true, "Идентификатор связываемого фрейма"},
     {"Con", 3, 0, true, "Идентификатор фрейма с которым производится связь"}},
    {{"IndexConnectsId", "Id,Con", 2}, {"IndexConnectsCon", "Con", 0}}};

// Dictionary and report tables (kind 1).
const TKbTable kTableJoin{"KTV_TABLE_JOIN", 1,
    {{"TBL_NAME_1", 1, 60, true, ""},
     {"TBL_NAME_2", 1, 60, true, ""},
     {"JOIN_TYPE", 1, 20, true, ""},
     {"FLD_NAME_1", 1, 255, true, ""},
     {"FLD_NAME_2", 1, 255, true, ""},
     {"OPERATORS", 1, 60, true, ""}},
    {{"idx_KTV_TABLE_JOIN_PK", "TBL_NAME_1,TBL_NAME_2", 2},
     {"idx_KTV_TABLE_JOIN_NAME", "TBL_NAME_2,TBL_NAME_1", 1}}};

const TKbTable kRepItem{"KTV_REP_ITEM", 1,
    {{"ID", 10, 0, true, ""},
     {"FOLDER_ID", 3, 0, false, ""},
     {"ITEM_NAME", 1, 60, false, ""},
     {"ITEM_SIZE", 3, 0, false, ""},
     {"ITEM_TYPE", 3, 0, false, ""},
     {"ITEM_EDIT", 9, 0, false, ""},
     {"ITEM_DELETE", 9, 0, false, ""},
     {"ITEM_DATA", 12, 0, false, ""}},
    {{"idx_KTV_REP_ITEM_PK", "ID", 2}, {"idx_KTV_REP_ITEM_TYPE_NAME", "FOLDER_ID,ITEM_TYPE,ITEM_NAME", 0}}};

const TKbTable kRepFolder{"KTV_REP_FOLDER", 1,
    {{"ID", 10, 0, true, ""}, {"FOLDER_NAME", 1, 60, false, ""}, {"PARENT_ID", 3, 0, false, ""}},
    {{"idx_KTV_REP_FOLDER_PK", "ID", 2}, {"idx_KTV_REP_FOLDER_PARENT", "PARENT_ID", 0}}};

const TKbTable kDescTable{"KTV_DESC_TABLE", 1,
    {{"ID", 10, 0, true, ""}, {"TBL_NAME", 1, 50, true, ""}, {"TBL_DESC", 1, 100, true, ""}},
    {{"idx_KTV_DESC_TABLE_PK", "ID", 2}, {"idx_KTV_DESC_TABLE_NAME", "TBL_NAME", 1}}};

const TKbTable kDescField{"KTV_DESC_FIELD", 1,
    {{"ID", 10, 0, true, "ID"},
     {"ID_TABLE", 3, 0, true, "ID таблицы"},
     {"TBL_NAME", 1, 50, true, "Имя таблицы"},
     {"FLD_NAME", 1, 50, true, "Название поля"},
     {"FLD_DESC", 1, 100, true, "Описание поля"},
     {"FLD_SELECT", 15, 1, false, "Разрешить выборку"},
     {"FLD_SEARCH", 15, 1, false, "Разрешить поиск"},
     {"FLD_SORT", 15, 1, false, "Разрешить сортировку"},
     {"FLD_PARAM", 15, 1, false, "Парамерты"},
     {"FLD_REQUER", 15, 1, false, "Обязательно для заполнения"},
     {"FLD_TYPE", 1, 60, false, "Тип поля"},
     {"FLD_VISIBLE", 4, 1, false, "Показывать это поле"}},
    {{"idx_KTV_DESC_FIELD_PK", "ID", 2}, {"idx_KTV_DESC_FIELD_NAME", "ID_TABLE, FLD_NAME", 1}}};

// Indexed by field type code, e.g. code 3 and code 10 both give "dtLongint", code 1 gives
// "dtString" and code 12 gives "dtMemo".
constexpr const char* kDictionaryTypes[17] = {
    "dtNotKnown", "dtString", "dtInteger", "dtLongint", "dtBoolean", "dtDouble", "dtDouble", "dtDate", "dtTime",
    "dtDateTime", "dtLongint", "dtBLOB", "dtMemo", "dtGraphic", "dtMemo", "dtString", "dtString"};

constexpr const char* kJoinTypes[4] = {"dajtInner", "dajtLeftOuter", "dajtRightOuter", "dajtOuter"};

const char* TextOrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

// Excludes the report and frame tables; DataTables below excludes KTV_TABLE_JOIN.
std::vector<const TKbTable*> DescriptionTables() { return {&kDescField, &kDescTable, &kTableJoin}; }

std::vector<const TKbTable*> DataTables() {
    return {&kDescTable, &kDescField, &kRepItem, &kRepFolder, &kFreims, &kConnects};
}

// Searches all seven tables by exact, case-sensitive name and answers null when none matches.
const TKbTable* FindKbTable(const std::string& name) {
    for (const TKbTable* t : {&kFreims, &kConnects, &kTableJoin, &kRepItem, &kRepFolder, &kDescTable, &kDescField})
        if (t->Name == name) return t;
    return nullptr;
}

// Codes outside 0..16 give "" rather than reading past the table.
const char* DictionaryTypeName(int code) { return code >= 0 && code < 17 ? kDictionaryTypes[code] : ""; }

const char* JoinTypeName(int index) { return index >= 0 && index < 4 ? kJoinTypes[index] : ""; }

TKbTableListRecords::TKbTableListRecords(const std::vector<const TKbTable*>& tables) {
    // Reserving up front keeps the outer vectors from reallocating while the loop holds references
    // into them.
    fFields.reserve(tables.size());
    fIndexes.reserve(tables.size());
    fTables.reserve(tables.size());
    for (const TKbTable* t : tables) {
        auto& fields = fFields.emplace_back();
        for (const TKbField& f : t->Fields) {
            TFieldRec r{};
            // Names and indexes point into the source tables' strings, so those tables must
            // outlive these records.
            r.Name = f.Name.c_str();
            // An empty description is passed as a null pointer rather than an empty text.
            r.Description = TextOrNull(f.Description);
            r.TypeCode = uint8_t(f.TypeCode);
            r.Size = f.Size;
            r.Required = f.Required ? 1 : 0;
            fields.push_back(r);
        }
        auto& indexes = fIndexes.emplace_back();
        for (const TKbIndex& i : t->Indexes) indexes.push_back(TIndexRec{i.Name.c_str(), i.Fields.c_str(), uint8_t(i.Kind)});
        TTableRec r{};
        r.Name = t->Name.c_str();
        // Table records carry no description; counts are narrowed to 16 bits.
        r.Description = nullptr;
        r.Kind = uint8_t(t->Kind);
        r.FieldCount = uint16_t(fields.size());
        r.Fields = fields.data();
        r.IndexCount = uint16_t(indexes.size());
        r.Indexes = indexes.data();
        fTables.push_back(r);
    }
    // The pointer array is built only after fTables is complete, so the addresses it holds no
    // longer move.
    for (const TTableRec& r : fTables) fPointers.push_back(&r);
    fList.Count = uint16_t(fPointers.size());
    fList.Tables = fPointers.data();
}

}  // namespace ie::kb
