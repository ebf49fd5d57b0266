// Frames written into elements of the XML model and read back.
#include "KbTestSupport.h"
#include "KbConnection.h"
#include "KbSetting.h"
#include "xml/XmlDocument.h"

using namespace kbtest;

namespace {

// A parse failure is recorded with the text, but the node is still returned.
IVelXmlNode1 Element(const std::string& text) {
    auto n = MakeRef<TVelXmlNode1>();
    EXPECT_TRUE(n->ParseElement(text)) << text;
    return n;
}

}  // namespace

TEST(FreimXml, ANamedFrameWithConnectionsGoesThroughAFileAndBack) {
    auto f = MakeRef<TAIFreimNamed>();
    // The id 1 << 40 is 1099511627776, which checks that ids beyond 32 bits survive. The time is
    // given in milliseconds and comes out with its milliseconds and a Z suffix.
    f->SetFreim(int64_t(1) << 40, 3, TAIDateTime(std::chrono::milliseconds(1765634700123)));
    f->SetConnects(MakeRef<TAI_ConnectsList>());
    f->Connects()->Add(7);
    f->Connects()->Add(-2);
    f->Name = "Цвет";
    // The '<' must be escaped as &lt; in the text. The empty description becomes a self-closing
    // element.
    f->Title = "a < b";
    f->Description = "";

    auto node = MakeRef<TVelXmlNode1>(nullptr, "Freim");
    ASSERT_TRUE(f->SaveToXml(*node));
    ASSERT_TRUE(f->SaveToXml(*node));  // writing again replaces, never repeats
    // The children come in a fixed order: the base frame's Id, DateTimeCreate, Type and Connects,
    // then the named frame's Description, Name and Title.
    EXPECT_EQ(node->CompactText(),
              "<Freim><Id>1099511627776</Id><DateTimeCreate>2025-12-13T14:05:00.123Z</DateTimeCreate><Type>3</Type>"
              "<Connects><Connect><IdFreim>7</IdFreim></Connect><Connect><IdFreim>-2</IdFreim></Connect></Connects>"
              "<Description /><Name>Цвет</Name><Title>a &lt; b</Title></Freim>");

    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/freim.xml";
    TVelXmlDocument1 doc;
    doc.Root()->AddChild("Freim");
    f->SaveToXml(*doc.Root()->ChildByName("Freim"));
    ASSERT_TRUE(doc.SaveToFile(file));
    // The document is read back from the saved file, so the check covers both the file writer and
    // the reader.
    TVelXmlDocument1 back(file);

    auto g = MakeRef<TAIFreimNamed>();
    ASSERT_TRUE(g->LoadFromXml(*back.Root()->ChildByName("Freim")));
    EXPECT_EQ(g->Id(), int64_t(1) << 40);
    EXPECT_EQ(g->GetType(), 3);
    EXPECT_EQ(g->GetDateTimeCreate(), f->GetDateTimeCreate());
    ASSERT_TRUE(g->Connects());
    // The interface is cast to the concrete list to read its ids in order.
    EXPECT_EQ(static_cast<TAI_ConnectsList*>(g->Connects().Get())->Ids(), (std::vector<int64_t>{7, -2}));
    EXPECT_EQ(g->Name, "Цвет");
    EXPECT_EQ(g->Title, "a < b");
}

TEST(FreimXml, ReadingClearsFirstAndRefusesMissingOrBadElements) {
    struct Case {
        const char* Text;
        bool Ok;
    };
    // Id, DateTimeCreate and Type are all required. A missing element, or an unparsable date, id
    // or connection id, makes the load fail.
    const Case cases[] = {
        {"<F><Id>5</Id><DateTimeCreate>2020-01-01T00:00:00.000Z</DateTimeCreate><Type>1</Type></F>", true},
        {"<F><DateTimeCreate>2020-01-01T00:00:00.000Z</DateTimeCreate><Type>1</Type></F>", false},
        {"<F><Id>5</Id><Type>1</Type></F>", false},
        {"<F><Id>5</Id><DateTimeCreate>yesterday</DateTimeCreate><Type>1</Type></F>", false},
        {"<F><Id>5x</Id><DateTimeCreate>2020-01-01T00:00:00.000Z</DateTimeCreate><Type>1</Type></F>", false},
        {"<F><Id>5</Id><DateTimeCreate>2020-01-01T00:00:00.000Z</DateTimeCreate><Type>1</Type>"
         "<Connects><Connect><IdFreim>x</IdFreim></Connect></Connects></F>",
         false},
    };
    for (const Case& c : cases) {
        auto f = MakeRef<TAIFreim>();
        // The frame is preset with other values, so a successful load shows that they were
        // replaced.
        f->SetFreim(9, 9, AINow());
        EXPECT_EQ(f->LoadFromXml(*Element(c.Text)), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(f->Id(), 5);
            // The same DateTimeCreate text expressed as milliseconds since the epoch.
            EXPECT_EQ(f->GetDateTimeCreate().time_since_epoch().count(), 1577836800000);
        }
    }
    // A frame without a list gets one when the element holds connections.
    auto f = MakeRef<TAIFreim>();
    // The date here has no milliseconds and is still accepted.
    ASSERT_TRUE(f->LoadFromXml(*Element("<F><Id>1</Id><DateTimeCreate>2020-01-01T00:00:00Z</DateTimeCreate>"
                                        "<Type>0</Type><Connects><Connect><IdFreim>4</IdFreim></Connect>"
                                        "</Connects></F>")));
    ASSERT_TRUE(f->GetConnects());
    EXPECT_EQ(f->GetConnects()->GetItem(0), 4);
    auto named = MakeRef<TAIFreimNamed>();
    // A named frame needs elements that the base frame does not, so the same plain element is
    // refused.
    EXPECT_FALSE(named->LoadFromXml(
        *Element("<F><Id>1</Id><DateTimeCreate>2020-01-01T00:00:00Z</DateTimeCreate><Type>0</Type></F>")));
}

TEST(FreimXml, TheConnectionSettingLivesInTheConfigurationWithItsDefault) {
    auto form = MakeRef<TVelXmlNode1>(nullptr, "FormMain");
    // Reading from a form that lacks the setting returns the default and also writes it under
    // KnowledgeBase/ConnectionString.
    EXPECT_EQ(ReadConnectionSetting(*form), kDefaultConnectionString);
    std::string kept;
    ASSERT_TRUE(form->ChildByName("KnowledgeBase")->ReadString("ConnectionString", kept));
    EXPECT_EQ(kept, kDefaultConnectionString);
    WriteConnectionSetting(*form, "Provider=PostgreSQL;Host=kb;Data Source=kb");
    EXPECT_EQ(ReadConnectionSetting(*form), "Provider=PostgreSQL;Host=kb;Data Source=kb");
    // The database file lies under the executable's folder, which ExecutableFolder returns with a
    // trailing separator.
    EXPECT_EQ(MainFormDatabaseFile(), ExecutableFolder() + "DataBase/RI_Vador.mdb");
}
