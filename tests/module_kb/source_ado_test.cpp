// The database source on SQLite and, when the test server runs, on
// PostgreSQL: schema checks and creation, base frames, frames written with
// their connections in one transaction, and the failures that must leave
// the stored frames whole.
#include <QFile>

#include "KbTestSupport.h"

using namespace kbtest;

namespace {

// The tables the schema check creates. For PostgreSQL, SetUp drops each one so every test starts
// from an empty shared database; SQLite tests get a fresh file in their own temporary folder
// instead.
const char* const kSchemaTables[] = {"Freims", "Connects", "KTV_DESC_TABLE", "KTV_DESC_FIELD",
                                     "KTV_REP_ITEM", "KTV_REP_FOLDER", "KTV_TABLE_JOIN"};

class SourceTest : public testing::TestWithParam<TBackend> {
protected:
    // The temporary folder must exist. On PostgreSQL the test is skipped when no server runs. If
    // KB_TEST_REQUIRE_PG is set, it fails instead, so an environment that expects the server
    // cannot pass by skipping.
    void SetUp() override {
        ASSERT_TRUE(fDir.isValid());
        if (Pg()) {
            if (!PgAvailable()) {
                if (std::getenv("KB_TEST_REQUIRE_PG")) FAIL() << "KB_TEST_REQUIRE_PG is set but no test server runs";
                GTEST_SKIP() << "no PostgreSQL test server (the server binaries are absent)";
            }
            TSideConnection side(TBackend::Psql, "");
            for (const char* t : kSchemaTables) side.Exec(std::string("DROP TABLE IF EXISTS \"") + t + "\" CASCADE");
            side.Exec("DROP FUNCTION IF EXISTS kb_fail() CASCADE");
        }
    }

    bool Pg() const { return GetParam() == TBackend::Psql; }
    // Ends with a slash because callers append file names and subfolders directly.
    std::string Folder() const { return fDir.path().toStdString() + "/"; }
    std::string File() const { return Folder() + "RI_Vador.mdb"; }

    // The source always gets the temporary file name, KB_MODULES_DIR as library folder and the
    // temporary folder as database folder. On PostgreSQL the connection string is replaced with
    // the test server's, so one test body serves both backends.
    ie::TRef<TAISourceAdo> NewSource(TLogLines& log) {
        auto s = ie::MakeRef<TAISourceAdo>(File(), log.Callback(), TAISourceAdoFolders{KB_MODULES_DIR, Folder()});
        if (Pg()) s->SetConnectionString(PgConnection());
        return s;
    }
    // An independent connection to the same database. It reads stored rows and plants triggers
    // without going through the source under test.
    TSideConnection Side() { return TSideConnection(GetParam(), File()); }

    IAIFreim Frame(int64_t id, int64_t type, std::vector<int64_t> connections) {
        auto f = ie::MakeRef<TAIFreim>();
        f->SetFreim(id, type, TAIDateTime(std::chrono::milliseconds(1700000000123 + id)));
        auto c = ie::MakeRef<TAI_ConnectsList>();
        for (int64_t x : connections) c->Add(x);
        f->SetConnects(c);
        return f;
    }
    // Reads the connection list back in stored order. The `c &&` in the loop condition turns a
    // null list into an empty vector.
    static std::vector<int64_t> Connections(const IAIFreim& f) {
        auto c = f->GetConnects();
        std::vector<int64_t> out;
        for (int32_t i = 0; c && i < c->GetCount(); ++i) out.push_back(c->GetItem(i));
        return out;
    }

    // Makes the next insert of a connection to 666 fail, halfway through a write.
    void PlantFailure() {
        auto side = Side();
        // Both variants fail in a BEFORE INSERT row trigger on Connects. Connection rows that come
        // before 666 in the same write are therefore already inserted when it aborts, and only a
        // rolled-back transaction can leave the old rows. PostgreSQL needs a separate plpgsql
        // function for this; SQLite puts the condition in WHEN.
        if (Pg()) {
            ASSERT_TRUE(side.Exec("CREATE FUNCTION kb_fail() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "IF NEW.\"Con\" = 666 THEN RAISE EXCEPTION 'planted failure'; END IF; "
                                  "RETURN NEW; END $$"))
                << side.LastError();
            ASSERT_TRUE(side.Exec("CREATE TRIGGER kb_fail BEFORE INSERT ON \"Connects\" FOR EACH ROW "
                                  "EXECUTE FUNCTION kb_fail()"))
                << side.LastError();
        } else {
            ASSERT_TRUE(side.Exec("CREATE TRIGGER kb_fail BEFORE INSERT ON \"Connects\" WHEN NEW.\"Con\" = 666 "
                                  "BEGIN SELECT RAISE(ABORT, 'planted failure'); END"))
                << side.LastError();
        }
    }

    // QTemporaryDir replaces XXXXXX with a unique suffix and, by default, removes the folder and
    // its contents when the fixture is destroyed.
    QTemporaryDir fDir{QDir::tempPath() + "/kbtest-XXXXXX"};
};

// Gives the readable suffix of each instantiated test name.
std::string BackendName(const testing::TestParamInfo<TBackend>& i) {
    return i.param == TBackend::Psql ? "Psql" : "Sqlite";
}

}  // namespace

// Both backends are always instantiated; the Psql cases skip in SetUp when no server is available.
INSTANTIATE_TEST_SUITE_P(Backends, SourceTest, testing::Values(TBackend::Sqlite, TBackend::Psql), BackendName);

TEST_P(SourceTest, InitializeCreatesTheSchemaAndTheBaseFramesOnce) {
    TLogLines log;
    auto s = NewSource(log);
    // The constructor logs before Initialize runs, so this is the first line.
    EXPECT_EQ(log.Lines.front(), "I DB: Объект источник Ado создан");
    ASSERT_TRUE(s->Initialize()) << log.All();
    auto side = Side();
    // SQLite keeps the join dictionary in the description file only.
    for (const char* t : kSchemaTables) {
        if (Pg() || std::string(t) != "KTV_TABLE_JOIN") {
            EXPECT_TRUE(side.Db().tables().contains(QString::fromLatin1(t))) << t;
        }
    }
    // Initialize seeds 60 base frames. These checks pin that count, that Id 0 is not among them,
    // and the types of two of them.
    EXPECT_EQ(side.Scalar("SELECT count(*) FROM \"Freims\""), "60");
    EXPECT_EQ(side.Scalar("SELECT count(*) FROM \"Freims\" WHERE \"Id\" = 0"), "0");
    EXPECT_EQ(side.Scalar("SELECT \"Typ\" FROM \"Freims\" WHERE \"Id\" = 1"), "0");
    EXPECT_EQ(side.Scalar("SELECT \"Typ\" FROM \"Freims\" WHERE \"Id\" = 277"), "1");
    EXPECT_TRUE(log.Has("I DB: Фрейм не найден -> Создание Id=2 Type=1 ConnectCount=0 DataType=XML формат "
                        "Descript=Базовый фрейм описания записей (record)"));
    for (const char* line : {"I Gen: Соединено", "I DB: Таблица Freims открыта", "I DB: Таблица Connects открыта",
                             "I DB: Проверка базовых фреймов в БЗ", "I DB: Инициализировано"})
        EXPECT_TRUE(log.Has(line)) << line << "\n" << log.All();
    EXPECT_FALSE(log.Has("W Gen:")) << log.All();
    // The structure library described the data tables in the description database.
    if (!Pg()) {
        // On SQLite the description tables live in a separate descr_db.mdb in the database folder,
        // where six tables are described.
        TSideConnection descr(TBackend::Sqlite, Folder() + "descr_db.mdb");
        EXPECT_EQ(descr.Scalar("SELECT count(*) FROM \"KTV_DESC_TABLE\""), "6");
        EXPECT_TRUE(descr.Db().tables().contains("KTV_TABLE_JOIN"));
        EXPECT_EQ(descr.Scalar("SELECT \"FLD_DESC\" FROM \"KTV_DESC_FIELD\" WHERE \"TBL_NAME\" = 'Freims' AND "
                               "\"FLD_NAME\" = 'Typ'"),
                  "Тип фрейма");
    } else {
        EXPECT_EQ(side.Scalar("SELECT count(*) FROM \"KTV_DESC_TABLE\""), "6");
    }

    // A second Initialize repeats the steps, finds every base frame and answers true.
    log.Lines.clear();
    // The database check runs exactly once more, no base frame is recreated, and the count stays
    // at 60, so seeding happens only for missing frames.
    EXPECT_TRUE(s->Initialize());
    EXPECT_EQ(log.Count("Проверка БД"), 1u);
    EXPECT_FALSE(log.Has("Фрейм не найден")) << log.All();
    EXPECT_FALSE(log.Has("E ")) << log.All();
    EXPECT_EQ(side.Scalar("SELECT count(*) FROM \"Freims\""), "60");
}

TEST_P(SourceTest, NewFreimNumbersAutomaticIdsAndRefusesDuplicates) {
    TLogLines log;
    auto s = NewSource(log);
    ASSERT_TRUE(s->Initialize()) << log.All();
    EXPECT_EQ(s->NewFreim(0, 5), 1024);
    EXPECT_EQ(s->NewFreim(0, 5), 1025);
    EXPECT_EQ(s->NewFreim(5000, 7), 5000);
    log.Lines.clear();
    // A duplicate explicit Id yields 0 and exactly one error line. rfind(prefix, 0) == 0 tests
    // that the line starts with the prefix.
    EXPECT_EQ(s->NewFreim(5000, 7), 0);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].rfind("E DB: Произоша ошибка при добавлении новйо записи \"", 0), 0u) << log.Lines[0];
    EXPECT_NE(log.Lines[0].find("<TAISourceAdo.NewFreim>"), std::string::npos);

    auto f = s->GetFreim(1025);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Id(), 1025);
    EXPECT_EQ(f->GetType(), 5);
    // NewFreim stamps the frame with the current clock. abs allows the check to pass within a
    // minute in either direction.
    const auto age = AINow() - f->GetDateTimeCreate();
    EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(1));
    EXPECT_FALSE(s->GetFreim(4242));

    // Registering a type consumes the next automatic Id: after 1024 and 1025, it gets 1026.
    EXPECT_EQ(s->RegisterFreimType("Colour"), 1026);
    EXPECT_EQ(log.Lines.back(), "I Gen: Тип фрейма \"Colour\" зарегистрирован. Id=1026");
    // With the next Id forced to 0, registration answers 0 and logs an error line.
    s->SetNextId(0);
    EXPECT_EQ(s->RegisterFreimType("Shape"), 0);
    EXPECT_EQ(log.Lines.back(), "E Gen: Тип фрейма \"Shape\" не зарегистрирован");
}

TEST_P(SourceTest, SourcesSharingOneBaseDoNotCollideOnAutomaticIds) {
    TLogLines log1, log2;
    auto a = NewSource(log1);
    auto b = NewSource(log2);
    ASSERT_TRUE(a->Initialize()) << log1.All();
    ASSERT_TRUE(b->Initialize()) << log2.All();
    // Both sources are initialized on one database and their Ids interleave 1024, 1025, 1026.
    // Counters kept separately per source would hand out 1024 twice.
    EXPECT_EQ(a->NewFreim(0, 1), 1024);
    EXPECT_EQ(b->NewFreim(0, 1), 1025) << log2.All();
    EXPECT_EQ(a->NewFreim(0, 1), 1026) << log1.All();
}

TEST_P(SourceTest, FramesGoAndComeBackWithTheirConnections) {
    TLogLines log;
    auto s = NewSource(log);
    ASSERT_TRUE(s->Initialize()) << log.All();
    // Connections 30, 10, 20, 10 are given unordered and with a duplicate; SaveFreim answers true
    // on success.
    ASSERT_TRUE(s->SaveFreim(Frame(5000, 3, {30, 10, 20, 10}))) << log.All();
    auto f = s->GetFreim(5000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetType(), 3);
    EXPECT_EQ(f->GetDateTimeCreate().time_since_epoch().count(), 1700000000123 + 5000);
    EXPECT_EQ(Connections(f), (std::vector<int64_t>{10, 20, 30}));  // distinct, ascending

    // Writing again replaces the record and the connections.
    ASSERT_TRUE(s->SaveFreim(Frame(5000, 4, {7})));
    EXPECT_EQ(Connections(s->GetFreim(5000)), (std::vector<int64_t>{7}));
    // The stored ConnectCount follows the rewritten list, one connection after the second save.
    EXPECT_EQ(Side().Scalar("SELECT \"ConnectCount\" FROM \"Freims\" WHERE \"Id\" = 5000"), "1");

    // Many frames in one transaction (whole batches and a rest), Ids beyond 32 bits.
    std::vector<IAIFreim> many;
    // 2^40 = 1099511627776, beyond 32 bits. Frame i links to the next frame cyclically (i = 149
    // links to base) and to -i. Negative values and, for i = 0, a zero connection are stored too.
    const int64_t base = int64_t(1) << 40;
    for (int64_t i = 0; i < 150; ++i) many.push_back(Frame(base + i, 2, {base + (i + 1) % 150, -i}));
    ASSERT_TRUE(s->SaveFreims(many)) << log.All();
    std::vector<IAIFreim> back;
    ASSERT_TRUE(s->GetFreims(base, base + 1000, back));
    ASSERT_EQ(back.size(), 150u);
    for (int64_t i = 0; i < 150; ++i) {
        // The expected list is sorted because connections come back ascending; -i is always the
        // smaller one. For example, i = 3 gives {-3, base + 4}.
        std::vector<int64_t> want = {-i, base + (i + 1) % 150};
        std::sort(want.begin(), want.end());
        ASSERT_EQ(back[size_t(i)]->Id(), base + i);
        ASSERT_EQ(Connections(back[size_t(i)]), want) << i;
    }
}

TEST_P(SourceTest, AWriteFailingHalfwayLeavesThePreviousVersionWhole) {
    TLogLines log;
    auto s = NewSource(log);
    ASSERT_TRUE(s->Initialize()) << log.All();
    ASSERT_TRUE(s->SaveFreim(Frame(5000, 3, {1, 2})));
    // The trigger is planted only after the first version, type 3 with {1, 2}, is stored.
    PlantFailure();

    log.Lines.clear();
    // Connection 3 is inserted before 666 aborts. Type 3 with {1, 2} survives only if the record
    // update and every connection insert roll back together.
    EXPECT_FALSE(s->SaveFreim(Frame(5000, 9, {3, 666, 4})));
    // Exactly one line is logged, and it carries the database's own error text.
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].rfind("E DB: Ошибка при записи фрейма в БЗ \"", 0), 0u) << log.Lines[0];
    EXPECT_NE(log.Lines[0].find("planted failure"), std::string::npos) << log.Lines[0];
    auto f = s->GetFreim(5000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetType(), 3);
    EXPECT_EQ(Connections(f), (std::vector<int64_t>{1, 2}));

    // A batch fails as a whole.
    std::vector<IAIFreim> many;
    for (int64_t i = 0; i < 100; ++i) many.push_back(Frame(9000 + i, 2, {i == 70 ? 666 : 1}));
    EXPECT_FALSE(s->SaveFreims(many));
    EXPECT_EQ(Side().Scalar("SELECT count(*) FROM \"Freims\" WHERE \"Id\" >= 9000"), "0");
    // The source goes on working.
    EXPECT_TRUE(s->SaveFreim(Frame(5000, 9, {3, 4})));
    EXPECT_EQ(Connections(s->GetFreim(5000)), (std::vector<int64_t>{3, 4}));
}

TEST_P(SourceTest, OperationsBeforeInitializeLogWhatIsMissing) {
    TLogLines log;
    auto s = NewSource(log);
    // Drops the constructor's line so only the lines from the call under test remain.
    log.Lines.clear();
    EXPECT_EQ(s->NewFreim(0, 1), 0);
    // Before Initialize, NewFreim answers 0 and logs the three missing pieces in order:
    // connection, frames table, connections table.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"E DB: Connection в БЗ не задано", "E DB: Таблица фреймов не задана",
                                                   "E DB: Таблица связей не задана"}));
    EXPECT_EQ(s->NextId(), 1024);
    EXPECT_FALSE(s->GetFreim(1));
    EXPECT_FALSE(s->SaveFreim(Frame(1, 1, {})));
    // None of these calls created the database file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File())));

    ASSERT_TRUE(s->Initialize());
    s->Finalize();
    EXPECT_EQ(log.Lines.back(), "I DB: Финализировано");
    log.Lines.clear();
    EXPECT_EQ(s->NewFreim(0, 1), 0);
    // After Finalize only the two table errors appear and the connection line does not, so
    // Finalize leaves a connection set while the tables are released.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"E DB: Таблица фреймов не задана", "E DB: Таблица связей не задана"}));
}

TEST_P(SourceTest, TheConnectionPasswordIsNeverLogged) {
    TLogLines log;
    auto s = NewSource(log);
    const std::string secret = Pg() ? kPgPassword : "pumakrot";
    ASSERT_TRUE(s->Initialize());
    s->SaveFreim(Frame(5000, 1, {1}));
    // A connection that fails: a server that is not there, or a file in a folder that cannot be made.
    if (Pg()) s->SetConnectionString(PgConnection(1));
    else s->SetConnectionString("Provider=SQLite;Password=pumakrot;Data Source=/proc/kb/%s");
    EXPECT_FALSE(s->Initialize());
    EXPECT_TRUE(log.Has("E Gen: Ошибка при присоединении к БД")) << log.All();
    // The connect failure must be logged, but the password must not appear in any line.
    EXPECT_FALSE(log.Has(secret)) << log.All();
}

// --- SQLite only ------------------------------------------------------------

TEST(SourceSqlite, AnEmptyFileNameLiesInTheDataBaseFolderAboveTheExecutable) {
    TLogLines log;
    // With no folders given, every path derives from the executable's folder: VX32.mdb in
    // ../DataBase/, and the library in ../Modules/.
    auto s = ie::MakeRef<TAISourceAdo>("", log.Callback());
    EXPECT_EQ(s->FileName(), ExecutableFolder() + "../DataBase/VX32.mdb");
    EXPECT_EQ(s->DataModule()->DatabasesFolder(), ExecutableFolder() + "../DataBase/");
    EXPECT_EQ(s->DataModule()->LibraryFolder(), ExecutableFolder() + "../Modules/");
    EXPECT_EQ(s->Name, "Ado");
    EXPECT_EQ(s->KindName, "SourceAdo");
}

TEST(SourceSqlite, AMissingOrBrokenStructureLibraryGivesTheCheckWarnings) {
    // Two passes: first with no library folder at all, then with a non-library file at the
    // expected path. Both must give the same warnings and outcome.
    for (const bool broken : {false, true}) {
        QTemporaryDir dir(QDir::tempPath() + "/kbtest-XXXXXX");
        const std::string folder = dir.path().toStdString() + "/";
        if (broken) {
            QDir().mkpath(QString::fromStdString(folder + "lib"));
            QFile f(QString::fromStdString(folder + "lib/KTV_CheckDB_MSAccess.so"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a shared library");
        }
        TLogLines log;
        // A folder that does not exist yet: the database folder is created.
        auto s = ie::MakeRef<TAISourceAdo>(folder + "new/RI_Vador.mdb", log.Callback(),
                                           TAISourceAdoFolders{folder + "lib/", folder + "new/"});
        // Initialize answers false yet still logs that it connected and initialized. The failure
        // comes from opening the Freims table, and the database file is created in the new folder.
        EXPECT_FALSE(s->Initialize());
        for (const char* line :
             {"W Gen: MSAccess_CheckUser(ReportBuilder) = False <TVelDataModule.CheckDB>",
              "W Gen: MSAccess_CheckData(ReportBuilder) = False <TVelDataModule.CheckDB>",
              "W Gen: MSAccess_CheckUser = False <TVelDataModule.CheckDB>",
              "W Gen: MSAccess_CheckData = False <TVelDataModule.CheckDB>",
              "W Gen: MSAccess_CheckDescr = False <TVelDataModule.CheckDB>", "I Gen: Соединено",
              "E DB: Ошибка при открытии таблици Freims \"", "I DB: Инициализировано"})
            EXPECT_TRUE(log.Has(line)) << line << "\n" << log.All();
        // Five load attempts, one per check listed above, each logging the library path it could
        // not load.
        EXPECT_EQ(log.Count("W DB: Библиотека \"" + folder + "lib/KTV_CheckDB_MSAccess.so\" не загружена"), 5u);
        EXPECT_TRUE(log.Has("I DB: Проверка БД \"" + folder + "new/RI_Vador.mdb\" DllPath=\"" + folder + "lib/\""));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "new/RI_Vador.mdb")));
        EXPECT_EQ(s->NewFreim(0, 1), 0);
    }
}

TEST(SourceSqlite, ACorruptFileIsReportedAndLeftAsItWas) {
    QTemporaryDir dir(QDir::tempPath() + "/kbtest-XXXXXX");
    const std::string folder = dir.path().toStdString() + "/";
    // 4096 bytes of 'x', which is not a valid database file.
    const QByteArray junk(4096, 'x');
    {
        QFile f(QString::fromStdString(folder + "RI_Vador.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    TLogLines log;
    auto s = ie::MakeRef<TAISourceAdo>(folder + "RI_Vador.mdb", log.Callback(),
                                       TAISourceAdoFolders{KB_MODULES_DIR, folder});
    EXPECT_FALSE(s->Initialize());
    EXPECT_TRUE(log.Has("W Gen: MSAccess_CheckData = False <TVelDataModule.CheckDB>")) << log.All();
    EXPECT_TRUE(log.Has("E Gen: Ошибка при присоединении к БД \"" + folder + "RI_Vador.mdb\"")) << log.All();
    // Either line is accepted, because the junk may be noticed when connecting or only when the
    // first table is opened.
    EXPECT_TRUE(log.Has("E DB: Соединение не создано") || log.Has("E DB: Ошибка при открытии таблици Freims"));
    EXPECT_EQ(s->NewFreim(0, 1), 0);
    // The file keeps its exact bytes: failing to open it must not rewrite it.
    QFile f(QString::fromStdString(folder + "RI_Vador.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}

TEST(SourceSqlite, ALockedDatabaseWaitsThenFailsWithALogLine) {
    QTemporaryDir dir(QDir::tempPath() + "/kbtest-XXXXXX");
    const std::string folder = dir.path().toStdString() + "/";
    TLogLines log;
    auto s = ie::MakeRef<TAISourceAdo>(folder + "kb.mdb", log.Callback(), TAISourceAdoFolders{KB_MODULES_DIR, folder});
    // A short busy timeout makes the calls on the locked file give up quickly instead of waiting
    // long.
    s->SetConnectionString("Provider=SQLite;Data Source=%s;Busy Timeout=200");
    ASSERT_TRUE(s->Initialize()) << log.All();
    {
        TSideConnection other(TBackend::Sqlite, folder + "kb.mdb");
        // An exclusive transaction on another connection blocks both reading and writing for the
        // source.
        ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE")) << other.LastError();
        log.Lines.clear();
        EXPECT_FALSE(s->SaveFreim(ie::MakeRef<TAIFreim>()));
        EXPECT_EQ(s->NewFreim(0, 1), 0);
        // Two failed calls, SaveFreim and NewFreim, each log one line mentioning the lock.
        EXPECT_EQ(log.Count("locked"), 2u) << log.All();
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(s->NewFreim(0, 1), 1025);  // 1024 was taken by the refused attempt
}

TEST(SourceSqlite, AnOlderTableGetsItsMissingFieldAdded) {
    QTemporaryDir dir(QDir::tempPath() + "/kbtest-XXXXXX");
    const std::string folder = dir.path().toStdString() + "/";
    {
        TSideConnection old(TBackend::Sqlite, folder + "kb.mdb");
        // A Freims table without the Data column, holding one row.
        ASSERT_TRUE(old.Exec("CREATE TABLE \"Freims\" (\"Id\" BIGINT NOT NULL PRIMARY KEY, \"Typ\" BIGINT NOT NULL, "
                             "\"DTCreate\" DATETIME NOT NULL, \"DataSize\" BIGINT NOT NULL, "
                             "\"ConnectCount\" BIGINT NOT NULL)"));
        ASSERT_TRUE(old.Exec("INSERT INTO \"Freims\" VALUES (3000, 1, '2020-01-01T00:00:00.000Z', 0, 0)"));
    }
    TLogLines log;
    auto s = ie::MakeRef<TAISourceAdo>(folder + "kb.mdb", log.Callback(), TAISourceAdoFolders{KB_MODULES_DIR, folder});
    ASSERT_TRUE(s->Initialize()) << log.All();
    // Initialize adds the missing Data column and logs it, keeping the existing row.
    EXPECT_TRUE(log.Has("I DB: Поле \"Freims.Data\" добавлено")) << log.All();
    auto f = s->GetFreim(3000);
    ASSERT_TRUE(f);
    // 1577836800000 ms after the Unix epoch is 2020-01-01T00:00:00Z, so the stored text is read
    // back as UTC.
    EXPECT_EQ(f->GetDateTimeCreate().time_since_epoch().count(), 1577836800000);
}

TEST(SourceSqlite, OpenTableWithoutAConnectionAnswersNone) {
    TLogLines log;
    // A data module built directly, with no connection made.
    TVelDataModule m("", log.Callback(), false, nullptr, 1, {}, {}, "", "");
    EXPECT_FALSE(m.OpenTable("Freims"));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"E DB: Соединение не создано"}));
}

// --- PostgreSQL only --------------------------------------------------------

class SourcePgOnly : public SourceTest {};
// Runs only on PostgreSQL; the SetUp skip still applies when no server is available.
INSTANTIATE_TEST_SUITE_P(Backends, SourcePgOnly, testing::Values(TBackend::Psql), BackendName);

TEST_P(SourcePgOnly, AConnectionLostMidWriteKeepsThePreviousVersionAndInitializeReconnects) {
    TLogLines log;
    auto s = NewSource(log);
    ASSERT_TRUE(s->Initialize()) << log.All();
    ASSERT_TRUE(s->SaveFreim(Frame(5000, 3, {1, 2})));
    {
        // The server ends the session while the connections are being written.
        auto side = Side();
        // pg_terminate_backend(pg_backend_pid()) ends the session that performs the insert, that
        // is, the source's own connection in the middle of its transaction.
        ASSERT_TRUE(side.Exec("CREATE FUNCTION kb_fail() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                              "IF NEW.\"Con\" = 666 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                              "RETURN NEW; END $$"))
            << side.LastError();
        ASSERT_TRUE(side.Exec("CREATE TRIGGER kb_fail BEFORE INSERT ON \"Connects\" FOR EACH ROW "
                              "EXECUTE FUNCTION kb_fail()"));
    }
    log.Lines.clear();
    EXPECT_FALSE(s->SaveFreim(Frame(5000, 9, {3, 666})));
    EXPECT_TRUE(log.Has("E DB: Ошибка при записи фрейма в БЗ")) << log.All();
    // With its session gone, the source cannot read at all.
    EXPECT_FALSE(s->GetFreim(5000));  // the connection is gone
    {
        auto side = Side();
        // A new side connection still sees type 3 and two connections, so the server discarded the
        // unfinished transaction.
        EXPECT_EQ(side.Scalar("SELECT \"Typ\" FROM \"Freims\" WHERE \"Id\" = 5000"), "3");
        EXPECT_EQ(side.Scalar("SELECT count(*) FROM \"Connects\" WHERE \"Id\" = 5000"), "2");
        // CASCADE also drops the trigger, so 666 can be stored afterwards.
        side.Exec("DROP FUNCTION kb_fail() CASCADE");
    }
    // Initialize connects anew, and the same write now succeeds.
    EXPECT_TRUE(s->Initialize()) << log.All();
    EXPECT_TRUE(s->SaveFreim(Frame(5000, 9, {3, 666})));
    EXPECT_EQ(Connections(s->GetFreim(5000)), (std::vector<int64_t>{3, 666}));
}
