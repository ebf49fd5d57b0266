// The frame model without a database: frames, connection lists, the base
// source's placeholders, the base-frame catalogue, the connection setting
// and the packed structure records.
#include <cstring>
#include <set>

#include "BaseFreims.h"
#include "KbConnection.h"
#include "KbSchema.h"
#include "KbTestSupport.h"

using namespace kbtest;

TEST(FreimModel, CatalogueHoldsTheSixtyOneRowsWithTheirGaps) {
    // Each row is checked against the catalogue invariants: value 0, XML format and no
    // connections.
    auto rows = BaseFreims();
    ASSERT_EQ(rows.size(), 61u);
    std::vector<int64_t> ids;
    for (const auto& r : rows) {
        ids.push_back(r.Id);
        // Only ids 0 and 1 have type 0; every other row has type 1.
        EXPECT_EQ(r.Type, r.Id <= 1 ? 0 : 1) << r.Id;
        EXPECT_EQ(r.Value, 0);
        EXPECT_EQ(r.DataFormat, TAIDataFormat::dfXml);
        EXPECT_EQ(r.ConnectCount, 0);
    }
    // The ids are ascending but not contiguous; for example, 7 and 12 to 15 are absent.
    const std::vector<int64_t> expected = {0,   1,   2,   3,   4,   5,   6,   8,   9,   10,  11,  16,  17,  18,  19, 20,
                                           24,  25,  26,  27,  28,  32,  33,  34,  48,  49,  50,  64,  65,  66,  80, 81,
                                           82,  83,  84,  85,  96,  97,  98,  112, 113, 114, 128, 129, 144, 145, 255, 256,
                                           257, 258, 259, 260, 261, 262, 263, 272, 273, 274, 275, 276, 277};
    EXPECT_EQ(ids, expected);
    EXPECT_STREQ(rows[0].Description, "Локальные константы");
    EXPECT_STREQ(rows[1].Description, "Базовый фрейм описания типов");
    EXPECT_STREQ(rows[2].Description, "Базовый фрейм описания записей (record)");
    // Index 60 is the last of the 61 rows, id 277.
    EXPECT_STREQ(rows[60].Description, "AITypeModuleMain");
    EXPECT_STREQ(DataFormatInfo(TAIDataFormat::dfXml).Description, "XML формат");
    EXPECT_STREQ(DataFormatInfo(TAIDataFormat::dfUncnown).Name, "Uncnown");
}

TEST(FreimModel, ClearInitializeAndTheTypeSetters) {
    TLogLines log;
    auto f = ie::MakeRef<TAIFreim>();
    f->SetLogCallback(log.Callback());
    f->SetFreim(7, 3, TAIDateTime(std::chrono::milliseconds(1234)));
    f->SetConnects(ie::MakeRef<TAI_ConnectsList>());
    f->Connects()->Add(9);
    EXPECT_EQ(f->GetIdText(), "7");
    ASSERT_TRUE(f->GetConnects());

    // After Initialize, SetFreimType has no effect, but SetType does.
    EXPECT_TRUE(f->Initialize());
    f->SetFreimType(5);  // ignored while initialised
    EXPECT_EQ(f->GetType(), 3);
    f->SetType(5);  // the interface member always sets it
    EXPECT_EQ(f->GetType(), 5);

    // Finalize zeroes the id, type and creation time and drops the connection list. Because the
    // frame is no longer initialised, SetFreimType takes effect again.
    f->Finalize();
    EXPECT_FALSE(f->Initialized());
    EXPECT_EQ(f->Id(), 0);
    EXPECT_EQ(f->GetType(), 0);
    EXPECT_FALSE(f->GetConnects());
    EXPECT_EQ(f->GetDateTimeCreate().time_since_epoch().count(), 0);
    f->SetFreimType(4);
    EXPECT_EQ(f->GetType(), 4);

    // The unoverridden Reserved answers false and logs an error naming itself.
    EXPECT_FALSE(f->Reserved());
    EXPECT_EQ(log.Lines.back(), "E DB: Функция \"Reserved\" не переопределена");
}

TEST(FreimModel, AMissingOrFailingLogCallbackAnswersFalse) {
    auto f = ie::MakeRef<TAIFreim>();
    // Without a callback AddToLog answers false; a throwing callback also gives false instead of
    // propagating the exception.
    EXPECT_FALSE(f->AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "x"));
    f->SetLogCallback([](auto...) -> bool { throw std::runtime_error("log down"); });
    EXPECT_FALSE(f->AddToLog(TLogGroupMessage::lgDataBase, TLogTypeMessage::ltError, "x"));
    EXPECT_FALSE(f->Reserved());
}

TEST(FreimModel, BaseSourceAnswersItsPlaceholders) {
    TLogLines log;
    auto s = ie::MakeRef<TAISource>();
    s->SetLogCallback(log.Callback());
    IAIFreim found = ie::MakeRef<TAIFreim>();
    // The failed lookup also resets the out-parameter to null.
    EXPECT_FALSE(s->GetFreim(1, found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(s->GetFreim(1));
    EXPECT_FALSE(s->GetFreimData(1));
    EXPECT_EQ(s->NewFreim(0, 1), 0);
    EXPECT_EQ(s->RegisterFreimType("T"), 0);
    EXPECT_TRUE(s->Open());
    // Six calls produce three lines. Only one of the two GetFreim calls logs, GetFreimData logs at
    // information level, and RegisterFreimType and Open log nothing.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"E DB: Функция \"GetFreim\" не переопределена",
                                                   "I DB: Функция \"GetFreimData\" не переопределена",
                                                   "E DB: Функция \"NewFreim\" не переопределена"}));

    // The base connection list keeps nothing but its value.
    auto c = s->NewConnects();
    // The base list ignores Add, returning 0 and staying empty, yet it keeps whatever value is
    // set.
    EXPECT_EQ(c->Add(5), 0);
    EXPECT_EQ(c->GetCount(), 0);
    EXPECT_EQ(c->GetItem(0), 0);
    c->SetValue(-77);
    EXPECT_EQ(c->GetValue(), -77);

    // Clear resets the position to 0 and empties the frame list.
    s->SetPosition(3);
    s->List().push_back(ie::MakeRef<TAIFreim>());
    s->Clear();
    EXPECT_EQ(s->Position(), 0);
    EXPECT_TRUE(s->List().empty());
}

TEST(FreimModel, ConnectionListKeepsOrderAndRefusesBadIndexes) {
    TAI_ConnectsList c;
    c.Add(10);
    c.Add(30);
    // Insert(1, 20) turns 10, 30 into 10, 20, 30. Index 4 lies beyond the count of 3, so it is
    // refused.
    EXPECT_TRUE(c.Insert(1, 20));
    EXPECT_FALSE(c.Insert(4, 1));
    EXPECT_EQ(c.Ids(), (std::vector<int64_t>{10, 20, 30}));
    // The exchange gives 30, 20, 10, so 10 is now at index 2.
    EXPECT_TRUE(c.Exchange(0, 2));
    EXPECT_EQ(c.IndexOf(10), 2);
    // Remove returns the index the id held, here 1, leaving 30, 10. An absent id returns −1.
    EXPECT_EQ(c.Remove(20), 1);
    EXPECT_EQ(c.Remove(99), -1);
    // With two items, index 2 is out of range for Delete, as are −1 for SetItem and 5 for GetItem,
    // which returns 0.
    EXPECT_FALSE(c.Delete(2));
    EXPECT_FALSE(c.SetItem(-1, 1));
    EXPECT_EQ(c.GetItem(5), 0);
    EXPECT_EQ(c.Ids(), (std::vector<int64_t>{30, 10}));
}

TEST(FreimModel, ConnectionTextsAreReadOrRefused) {
    struct Case {
        std::string Text;
        bool Ok;
        TKbDriver Driver;
        std::string DataSource, User, Password, Host;
        int Port;
    };
    // The accepted forms are the formatted default, a quoted password that holds ';' and '=', and
    // lower-case keys with padding. Rejected are an unknown provider, a missing provider or data
    // source, a non-numeric port, a segment without '=' and an unterminated quote.
    const Case cases[] = {
        {ie::Format(kDefaultConnectionString, "/d/RI_Vador.mdb", "/d/"), true, TKbDriver::kdSqlite,
         "/d/RI_Vador.mdb", "KTV", "pumakrot", "", 0},
        {"Provider=PostgreSQL;Host=db1;Port=6543;User ID=kb;Password='a;b=c';Data Source=kb", true,
         TKbDriver::kdPostgres, "kb", "kb", "a;b=c", "db1", 6543},
        {"provider=sqlite; data source = x.db ;", true, TKbDriver::kdSqlite, "x.db", "", "", "", 0},
        {"Provider=Oracle;Data Source=x", false, {}, "", "", "", "", 0},
        {"Data Source=x", false, {}, "", "", "", "", 0},
        {"Provider=SQLite", false, {}, "", "", "", "", 0},
        {"Provider=SQLite;Data Source=x;Port=abc", false, {}, "", "", "", "", 0},
        {"Provider=SQLite;garbage;Data Source=x", false, {}, "", "", "", "", 0},
        {"Provider=SQLite;Password=\"open", false, {}, "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        TKbConnection out;
        std::string error;
        ASSERT_EQ(ParseConnectionString(c.Text, out, error), c.Ok) << c.Text << " " << error;
        if (!c.Ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(out.Driver, c.Driver) << c.Text;
        EXPECT_EQ(out.DataSource, c.DataSource);
        EXPECT_EQ(out.UserId, c.User);
        EXPECT_EQ(out.Password, c.Password);
        EXPECT_EQ(out.Host, c.Host);
        EXPECT_EQ(out.Port, c.Port);
    }
}

TEST(FreimModel, MaskingHidesEveryPasswordForm) {
    // Values of Password or pwd become ***, with surrounding quotes and spacing kept. An
    // unterminated quote masks the whole string.
    EXPECT_EQ(MaskConnectionString("Provider=PostgreSQL;Password=pumakrot;User ID=KTV"),
              "Provider=PostgreSQL;Password=***;User ID=KTV");
    EXPECT_EQ(MaskConnectionString("Password='x;y';pwd = z ;Data Source=d"), "Password='***';pwd = ***;Data Source=d");
    EXPECT_EQ(MaskConnectionString("Password=\"unterminated"), "***");
}

// Packed fields are read by value: a reference to one may be misaligned.
template <class T>
T Val(T v) {
    return v;
}

TEST(FreimModel, PackedRecordsDescribeTheTablesInListOrder) {
    // Lists the table names in the order they are stored in the packed list.
    auto names = [](const TTableList* l) {
        std::vector<std::string> out;
        for (int i = 0; i < l->Count; ++i) out.push_back(l->Tables[i]->Name);
        return out;
    };
    TKbTableListRecords data(DataTables()), descr(DescriptionTables());
    EXPECT_EQ(names(data.List()), (std::vector<std::string>{"KTV_DESC_TABLE", "KTV_DESC_FIELD", "KTV_REP_ITEM",
                                                            "KTV_REP_FOLDER", "Freims", "Connects"}));
    EXPECT_EQ(names(descr.List()), (std::vector<std::string>{"KTV_DESC_FIELD", "KTV_DESC_TABLE", "KTV_TABLE_JOIN"}));

    // Index 4 is "Freims" in the data list above.
    const TTableRec& freims = *data.List()->Tables[4];
    EXPECT_EQ(Val(freims.Kind), 2);
    EXPECT_EQ(Val(freims.Description), nullptr);
    ASSERT_EQ(Val(freims.FieldCount), 6);
    const TFieldRec& dt = freims.Fields[2];
    EXPECT_STREQ(dt.Name, "DTCreate");
    EXPECT_STREQ(dt.Description, "Дата создания");
    EXPECT_EQ(Val(dt.TypeCode), 9);
    EXPECT_EQ(Val(dt.Required), 1);
    EXPECT_EQ(Val(freims.Fields[5].Required), 0);
    ASSERT_EQ(Val(freims.IndexCount), 1);
    EXPECT_STREQ(freims.Indexes[0].Name, "IndexFreimId");
    EXPECT_EQ(Val(freims.Indexes[0].Kind), 2);

    const TTableRec& item = *data.List()->Tables[2];
    EXPECT_EQ(Val(item.Kind), 1);
    EXPECT_EQ(Val(item.Fields[0].TypeCode), 10);
    EXPECT_EQ(Val(item.Fields[0].Description), nullptr);
    EXPECT_EQ(Val(item.Fields[2].Size), 60);
    EXPECT_STREQ(item.Indexes[1].Fields, "FOLDER_ID,ITEM_TYPE,ITEM_NAME");
    // Pointers are 8 bytes: the count sits at 0, the array pointer at 2.
    unsigned char raw[sizeof(TTableList)];
    std::memcpy(raw, data.List(), sizeof raw);
    // The first byte holds the table count of 6; copying into a byte buffer avoids a misaligned
    // read.
    EXPECT_EQ(raw[0], 6);
    const void* tables = nullptr;
    // Reading 8 bytes at offset 2 must give the same pointer as the Tables field, which confirms
    // that the layout has no padding.
    std::memcpy(&tables, raw + 2, 8);
    EXPECT_EQ(tables, Val(data.List()->Tables));
}

TEST(FreimModel, DictionaryAndJoinTypeNames) {
    EXPECT_STREQ(DictionaryTypeName(0), "dtNotKnown");
    EXPECT_STREQ(DictionaryTypeName(10), "dtLongint");
    EXPECT_STREQ(DictionaryTypeName(16), "dtString");
    // Codes past the last name, here 17, give an empty string.
    EXPECT_STREQ(DictionaryTypeName(17), "");
    EXPECT_STREQ(JoinTypeName(3), "dajtOuter");
}
