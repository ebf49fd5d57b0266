// The binary interface between the knowledge base and its structure library
// ("KTV_CheckDB_MSAccess.so" in the "Modules" folder): packed little-endian
// records describing tables, fields and indexes, and the three exports.
// Pointer fields are 8 bytes on this 64-bit platform; texts are
// zero-terminated UTF-8.
#pragma once

#include <cstdint>

extern "C" {

#pragma pack(push, 1)
struct TFieldRec {
    const char* Name;
    const char* Description;  // may be null
    uint8_t TypeCode;         // 0 .. 16
    int32_t Size;             // 0 where the type has none
    uint8_t Required;         // 1 or 0
    uint8_t Reserved[4];
};

struct TIndexRec {
    const char* Name;
    const char* Fields;  // names separated by commas
    uint8_t Kind;        // 2 primary key, 1 unique, 0 plain
};

struct TTableRec {
    const char* Name;
    const char* Description;  // null in every table
    uint8_t Kind;             // 2 frame tables, 1 dictionary and report tables
    uint16_t FieldCount;
    const TFieldRec* Fields;
    uint16_t IndexCount;
    const TIndexRec* Indexes;
    uint8_t Reserved[7];
};

struct TTableList {
    uint16_t Count;
    const TTableRec* const* Tables;
    uint8_t Reserved[6];
};
#pragma pack(pop)

static_assert(sizeof(TFieldRec) == 26);
static_assert(sizeof(TIndexRec) == 17);
static_assert(sizeof(TTableRec) == 44);
static_assert(sizeof(TTableList) == 16);

// One argument of a library log message.
enum TCheckDbArgKind : int32_t { cakInteger = 0, cakFloat = 1, cakText = 2 };
struct TCheckDbLogArg {
    int32_t Kind;
    int64_t Integer;
    double Float;
    const char* Text;
};

// (owner, group, type, highest argument index, arguments, format text);
// group and type use the log documents' ordinals.
typedef bool (*TCheckDbLogProc)(void* owner, int32_t group, int32_t type, int32_t highIndex,
                                const TCheckDbLogArg* args, const char* format);

// The database argument is a file name of the embedded database, or a
// connection text beginning with "Provider=" for a server.
typedef bool (*TCheckDBUserProc)(const char* database, TCheckDbLogProc log, void* owner);
typedef bool (*TCheckDBDataProc)(const char* database, const TTableList* tables, TCheckDbLogProc log,
                                 void* owner);
typedef bool (*TCheckDBDescrProc)(const char* descrDatabase, const TTableList* tables, TCheckDbLogProc log,
                                  void* owner);
}
