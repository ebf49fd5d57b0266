// Documents: declarations, the written form, files in their declared
// encoding, safe saving and the log lines of failed loads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "xml/XmlDocument.h"
#include "XmlTestLog.h"

using namespace ie;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, made empty in SetUp and removed afterwards. `log` collects the
// lines of documents built with its callback.
class XmlDocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("xmldoc-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Writes the bytes exactly, with no newline translation.
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir;
    TXmlTestLog log;
};

// The text a new document writes for one value: a Windows-1251 declaration, CRLF line ends and
// two-space indents.
const char kFormMain[] =
    "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n"
    "<Config>\r\n"
    "  <FormMain>\r\n"
    "    <Left>10</Left>\r\n"
    "  </FormMain>\r\n"
    "</Config>\r\n";

}  // namespace

TEST(XmlDocument, WritesTheDeclarationAndIndentedRoot) {
    TVelXmlDocument1 doc;
    // A new document's root is named "Config".
    EXPECT_EQ(doc.Root()->Name(), "Config");
    // GetOrAddChild makes FormMain, and WriteInteger adds <Left>10</Left> beneath it.
    doc.Root()->GetOrAddChild("FormMain")->WriteInteger("Left", 10);
    EXPECT_EQ(doc.XmlText(), kFormMain);

    // An empty encoding drops only that attribute from the declaration.
    doc.SetEncoding("");
    EXPECT_TRUE(doc.XmlText().starts_with("<?xml version=\"1.0\" ?>\r\n<Config>"));
    // With the version empty as well, no declaration is written at all.
    doc.SetVersion("");
    EXPECT_TRUE(doc.XmlText().starts_with("<Config>"));
}

TEST(XmlDocument, ParseReadsTheDeclaration) {
    TXmlTestLog log;
    // An empty file name and a callback that receives the document's log lines.
    TVelXmlDocument1 doc({}, log.Callback());
    // "Encoding" with a capital letter is still read.
    ASSERT_TRUE(doc.Parse("<?xml version=\"1.1\" Encoding=\"UTF-8\"?><Root a=\"1\"><V>a  b</V></Root>"));
    EXPECT_EQ(doc.Version(), "1.1");
    EXPECT_EQ(doc.Encoding(), "UTF-8");
    EXPECT_EQ(doc.Root()->Name(), "Root");
    EXPECT_EQ(doc.Root()->AttributeValue("a"), "1");
    EXPECT_EQ(doc.Root()->ChildByName("V")->Text(), "a  b");  // text keeps both blanks
    // Other declarations are passed over.
    ASSERT_TRUE(doc.Parse("<?xml version=\"1.0\"?>\r\n<?style x?><Config><A/></Config>"));
    EXPECT_EQ(doc.Root()->ChildCount(), 1);
    EXPECT_TRUE(log.lines.empty());
}

TEST(XmlDocument, ParseErrorsAreLoggedWithTheDeclarationLine) {
    TXmlTestLog log;
    TVelXmlDocument1 doc({}, log.Callback());
    EXPECT_FALSE(doc.Parse("<?xml version=\"1.0\" <Config></Config>"));
    EXPECT_EQ(doc.Root()->Name(), "Config");
    // "<?b" starts the third line, yet the expected log line below reports Line=5.
    EXPECT_FALSE(doc.Parse("<?xml version=\"1.0\"?>\r\n<?a?>\r\n<?b"));
    // Parse returns true here but still logs "Не задан элемент Line=1".
    EXPECT_TRUE(doc.Parse("<?xml version=\"1.0\"?> leftover"));
    EXPECT_EQ(doc.Root()->Text(), " leftover");  // the text before any "<" is taken as it stands
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "E Gen: Не найден закрывающий тег \"?>\" Line=1",
                             "E Gen: Не найден закрывающий тег \"?>\" Line=5",
                             "E Gen: Не задан элемент Line=1",
                         }));
}

TEST_F(XmlDocumentFiles, RoundTripInWindows1251) {
    const std::string path = Path("RI.config");
    {
        TVelXmlDocument1 doc;
        IVelXmlNode1 form = doc.Root()->GetOrAddChild("LogForm");
        // Written as Windows-1251, the default encoding.
        form->WriteString("Caption", "Сообщения программы");
        form->WriteInteger("Left", 10);
        form->SetAttribute("Имя", "Значение");
        ASSERT_TRUE(doc.SaveToFile(path));
    }
    const std::string bytes = Bytes(path);
    // "Сообщения" in Windows-1251, one byte per letter.
    EXPECT_NE(bytes.find("\xD1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xFF"), std::string::npos);
    // The file ends with an extra "\r\n" after the closing tag.
    EXPECT_TRUE(bytes.ends_with("</Config>\r\n\r\n"));

    // Giving a path to the constructor loads it and logs the loading line.
    TVelXmlDocument1 doc(path, log.Callback());
    IVelXmlNode1 form = doc.Root()->ChildByName("LogForm");
    ASSERT_TRUE(form);
    std::string caption;
    EXPECT_TRUE(form->ReadString("Caption", caption));
    EXPECT_EQ(caption, "Сообщения программы");
    EXPECT_EQ(form->AttributeValue("Имя"), "Значение");
    // The encoding is read from the file's declaration.
    EXPECT_EQ(doc.Encoding(), "Windows-1251");
    EXPECT_EQ(log.lines, std::vector<std::string>{"I Gen: Загрузка XML файла \"" + path + "\""});
    // Written again, the same bytes.
    ASSERT_TRUE(doc.SaveToFile(Path("again.config")));
    EXPECT_EQ(Bytes(Path("again.config")), Bytes(path));
}

TEST_F(XmlDocumentFiles, ReadsTheEncodingTheFileDeclares) {
    Put(Path("u.config"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config>\n  <A>Привет</A>\n</Config>\n");
    TVelXmlDocument1 doc(Path("u.config"));
    EXPECT_EQ(doc.Root()->ChildByName("A")->Text(), "Привет");
    // With no argument, the document saves to the file it was loaded from, in that file's declared
    // UTF-8.
    ASSERT_TRUE(doc.SaveToFile());
    EXPECT_NE(Bytes(Path("u.config")).find("Привет"), std::string::npos);

    // Without a declaration the document's encoding applies.
    Put(Path("plain.config"), "<Config><A>\xCF\xF0\xE8\xE2\xE5\xF2</A></Config>");
    TVelXmlDocument1 plain(Path("plain.config"));
    // The file has no declaration, so its bytes are read in the document's default encoding.
    EXPECT_EQ(plain.Root()->ChildByName("A")->Text(), "Привет");

    // A character Windows-1251 cannot hold is written as "?".
    TVelXmlDocument1 out;
    out.Root()->WriteString("A", "x\xE2\x82\xAC\xF0\x9F\x98\x80y");  // "€" is in the code page, the emoji is not
    ASSERT_TRUE(out.SaveToFile(Path("w.config")));
    EXPECT_NE(Bytes(Path("w.config")).find("<A>x\x88?y</A>"), std::string::npos);
}

TEST_F(XmlDocumentFiles, BadFilesGiveLogLinesAndAnEmptyDocument) {
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        const char* error;  // the log line after the loading line, if any
    };
    // Each case expects the loading line, followed by the case's error line if it has one. '%' in
    // an error stands for the path.
    const Case cases[] = {
        {"missing", nullptr, nullptr},
        {"truncated", "<?xml version=\"1.0\"?>\r\n<Config>\r\n<A>1</A>\r\n<B>2</B", "E Gen: Не найдена закрывающая символ \">\""},
        {"badutf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Config><A>\xFF\xFE</A></Config>", "E Gen: Файл \"%\" не прочитан в кодировке \"UTF-8\""},
        {"unknown", "<?xml version=\"1.0\" encoding=\"no-such\"?><Config><A/></Config>", "E Gen: Файл \"%\" не прочитан в кодировке \"no-such\""},
        {"nodecl", "<?xml version=\"1.0\" <Config><A/></Config>", "E Gen: Не найден закрывающий тег \"?>\" Line=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        if (c.bytes) Put(path, c.bytes);
        log.lines.clear();
        TVelXmlDocument1 doc({}, log.Callback());
        // Each load fails, yet the file name is kept and the root is left as an empty "Config".
        EXPECT_FALSE(doc.LoadFromFile(path));
        EXPECT_EQ(doc.FileName(), path);
        EXPECT_EQ(doc.Root()->CompactText(), "<Config />");
        std::vector<std::string> expected{"I Gen: Загрузка XML файла \"" + path + "\""};
        if (c.error) {
            std::string e = c.error;
            // Puts the case's path where the error text has '%'.
            if (size_t p = e.find('%'); p != std::string::npos) e.replace(p, 1, path);
            expected.push_back(e);
        }
        EXPECT_EQ(log.lines, expected);
    }
    // A folder is not a file.
    EXPECT_FALSE(TVelXmlDocument1().LoadFromFile(dir.string()));
}

TEST_F(XmlDocumentFiles, SavingReplacesTheFileOrLeavesItAlone) {
    const std::string path = Path("sub/dir/RI.config");  // folders are created
    TVelXmlDocument1 doc;
    doc.Root()->WriteInteger("Left", 1);
    ASSERT_TRUE(doc.SaveToFile(path));
    ::chmod(path.c_str(), 0600);
    doc.Root()->WriteInteger("Left", 2);
    ASSERT_TRUE(doc.SaveToFile(path));
    EXPECT_NE(Bytes(path).find("<Left>2</Left>"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The second save replaced the file but kept mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A target that cannot be replaced: the save fails and leaves nothing.
    fs::create_directories(Path("taken/x"));
    // A non-empty folder under the name cannot be replaced, so the save fails and the folder
    // stays.
    EXPECT_FALSE(doc.SaveToFile(Path("taken")));
    EXPECT_TRUE(fs::is_directory(Path("taken/x")));
    Put(Path("file"), "keep");
    // A file where a folder is needed: the save fails and "file" keeps its content.
    EXPECT_FALSE(doc.SaveToFile(Path("file/below.config")));
    EXPECT_EQ(Bytes(Path("file")), "keep");
    EXPECT_FALSE(TVelXmlDocument1().SaveToFile());  // no file name
    int entries = 0;
    // Counts paths containing ".tmp-". None may remain after either the successful or the failed
    // saves.
    for (const auto& e : fs::recursive_directory_iterator(dir)) entries += e.path().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(entries, 0);
}

TEST_F(XmlDocumentFiles, BlanksInAValueCollapseOnlyThroughAFile) {
    TVelXmlDocument1 doc;
    doc.Root()->WriteString("V", "a  b");
    doc.Root()->WriteString("Lt", "x < y & z");
    ASSERT_TRUE(doc.SaveToFile(Path("b.config")));
    TVelXmlDocument1 fromFile(Path("b.config"));
    // Loaded from the file, the two blanks become one.
    EXPECT_EQ(fromFile.Root()->ChildByName("V")->Text(), "a b");
    // "<" and "&" come back unchanged after being written and read.
    EXPECT_EQ(fromFile.Root()->ChildByName("Lt")->Text(), "x < y & z");
    TVelXmlDocument1 fromText;
    // Parsing the same text directly keeps both blanks.
    ASSERT_TRUE(fromText.Parse(doc.XmlText()));
    EXPECT_EQ(fromText.Root()->ChildByName("V")->Text(), "a  b");
}

TEST(XmlDocument, NodesOutliveTheirDocument) {
    TXmlTestLog log;
    IVelXmlNode1 kept;
    {
        // A counted document, so the block's end releases it while `kept` still holds a node.
        IVelXmlDocument1 doc = MakeRef<TVelXmlDocument1>(std::string(), log.Callback());
        kept = doc->Root()->AddChild("A");
        EXPECT_EQ(kept->Document(), doc.Get());
    }
    // After its document is released, the node reports no document.
    EXPECT_EQ(kept->Document(), nullptr);
    // The parse fails, and no line is logged because the callback belonged to the released
    // document.
    EXPECT_FALSE(kept->ParseElement("<B"));  // no document, nothing to log to
    EXPECT_TRUE(log.lines.empty());
}
