// The knowledge base's tables: frames and connections, and the dictionary
// and report tables; the two lists handed to the structure checks, and the
// packed records built from them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CheckDbApi.h"

namespace ie::kb {

struct TKbField {
    std::string Name;
    int TypeCode;
    int Size;
    bool Required;
    std::string Description;  // empty: none
};

struct TKbIndex {
    std::string Name;
    std::string Fields;
    int Kind;
};

struct TKbTable {
    std::string Name;
    int Kind;
    std::vector<TKbField> Fields;
    std::vector<TKbIndex> Indexes;
};

// "KTV_DESC_FIELD", "KTV_DESC_TABLE", "KTV_TABLE_JOIN".
std::vector<const TKbTable*> DescriptionTables();
// "KTV_DESC_TABLE", "KTV_DESC_FIELD", "KTV_REP_ITEM", "KTV_REP_FOLDER", "Freims", "Connects".
std::vector<const TKbTable*> DataTables();
const TKbTable* FindKbTable(const std::string& name);

// The dictionary type name of a field type code ("dtLongint", ...).
const char* DictionaryTypeName(int code);
// "dajtInner", "dajtLeftOuter", "dajtRightOuter", "dajtOuter".
const char* JoinTypeName(int index);

// Packed records of a table list; the texts and arrays live as long as this.
class TKbTableListRecords {
public:
    explicit TKbTableListRecords(const std::vector<const TKbTable*>& tables);
    const TTableList* List() const { return &fList; }

private:
    std::vector<std::vector<TFieldRec>> fFields;
    std::vector<std::vector<TIndexRec>> fIndexes;
    std::vector<TTableRec> fTables;
    std::vector<const TTableRec*> fPointers;
    TTableList fList{};
};

}  // namespace ie::kb
