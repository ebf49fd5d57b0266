// Elements: the scanner's reading rules, the writers, children, attributes
// and typed values.
#include <gtest/gtest.h>

#include "xml/XmlDocument.h"
#include "xml/XmlScanner.h"
#include "XmlTestLog.h"

using namespace ie;

namespace {

// A tree as one line: name[attr=value,...]{text}(children...)
std::string Render(const TVelXmlNode1& n) {
    // Builds the one-line form from the node's own accessors. Attributes appear in their stored
    // order, braces appear only for non-empty text, and children are rendered by recursion, so a
    // node A with attribute x=1 and a child B holding 2 renders as A[x=1](B{2}). A nameless node
    // with text renders as just {text}.
    std::string s = n.Name();
    if (n.AttributeCount() > 0) {
        s += '[';
        for (int i = 0; i < n.AttributeCount(); ++i)
            s += (i ? "," : "") + n.AttributeName(i) + "=" + n.AttributeValueAt(i);
        s += ']';
    }
    if (!n.Text().empty()) s += "{" + n.Text() + "}";
    if (n.ChildCount() > 0) {
        s += '(';
        for (int i = 0; i < n.ChildCount(); ++i) s += (i ? " " : "") + Render(*n.ChildAt(i));
        s += ')';
    }
    return s;
}

}  // namespace

TEST(XmlScanner, NormaliseAndTrim) {
    EXPECT_EQ(xml::Normalise("   a    b  "), "a b");
    // Line breaks at either end are dropped along with the blanks, while the tabs on the next line
    // survive.
    EXPECT_EQ(xml::Normalise("\r\n  x  \r\n"), "x");
    EXPECT_EQ(xml::Normalise("\tx\t"), "\tx\t");  // only code 32 is a blank
    EXPECT_EQ(xml::TrimContent("  a   b \r\n"), "a   b");
    // Only &lt; and &gt; are decoded; &amp; and an entity without its semicolon pass through
    // unchanged.
    EXPECT_EQ(xml::DecodeEntities("&lt;a&gt; &amp; &lt"), "<a> &amp; &lt");
    // Escaping mirrors the decoder: < and > become entities while & is written as is.
    EXPECT_EQ(xml::EscapeText("a<b>&c"), "a&lt;b&gt;&c");
}

TEST(XmlElement, ParsesTheScannerRules) {
    struct Case {
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {"<A><B>1</B><C>2</C></A>", "A(B{1} C{2})"},
        // Two self-closing tags directly one after the other.
        {"<L><Item a=\"1\"/><Item a=\"2\" b=\"x y\" /></L>", "L(Item[a=1] Item[a=2,b=x y])"},
        {"<V>a &lt; b &gt; c &amp; d</V>", "V{a < b > c &amp; d}"},
        // Unquoted values run to the next blank; a repeated name replaces.
        {"<T a=1 b=two a=\"3\">x</T>", "T[a=3,b=two]{x}"},
        // The text after the last child replaces the text before it.
        {"<P>before<C/>after</P>", "P{after}(C)"},
        // The content after an opening tag loses its leading blanks only;
        // blanks before the next tag stay.
        {"<V>   a  b   </V>", "V{a  b   }"},
        // A closing tag that names another element is skipped (the empty text
        // after it still replaces the text before it).
        {"<A><B>1</X></B><C/></A>", "A(B C)"},
        // Text without a closing tag is kept.
        {"<A><B>open", "A(B{open})"},
        {"just text", "{just text}"},
    };
    for (const Case& c : cases) {
        TVelXmlNode1 node;
        // A default-constructed node takes the outermost element's name itself, which is why the
        // last case renders with an empty name.
        EXPECT_TRUE(node.ParseElement(c.text)) << c.text;
        EXPECT_EQ(Render(node), c.tree) << c.text;
    }
}

TEST(XmlElement, ScannerErrorsGoToTheLog) {
    TXmlTestLog log;
    // The document starts from empty text and sends scanner errors to the test log, so each failed
    // parse below adds one line, in call order.
    IVelXmlDocument1 doc = MakeRef<TVelXmlDocument1>(std::string(), log.Callback());
    EXPECT_FALSE(doc->Root()->ParseElement("<A"));
    EXPECT_FALSE(doc->Root()->ParseElement("<A><B>1</B"));
    std::string deep;
    // Five thousand nested opening tags go past the scanner's nesting limit, giving the third
    // logged error.
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(doc->Root()->ParseElement(deep));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"E Gen: Не найден закрывающий символ \">\"",
                                                   "E Gen: Не найдена закрывающая символ \">\"",
                                                   "E Gen: Слишком глубокая вложенность элементов"}));
}

TEST(XmlElement, WritesIndentedAndCompactText) {
    TVelXmlNode1 root(nullptr, "Config");
    IVelXmlNode1 form = root.AddChild("FormMain");
    form->SetAttribute("id", "1");
    form->WriteInteger("Left", 10);
    form->AddChild("Empty");
    root.AddChild("");  // no name, no children: written as nothing
    root.AddChild("Cap")->SetText("a<b>&c");
    // The indented form puts two blanks per level and a CR LF after every line, and writes a
    // childless element as an open and close pair. The compact form below uses <Empty /> instead.
    // In both, the nameless childless node writes nothing.
    EXPECT_EQ(root.IndentedText(),
              "<Config>\r\n"
              "  <FormMain id=\"1\">\r\n"
              "    <Left>10</Left>\r\n"
              "    <Empty></Empty>\r\n"
              "  </FormMain>\r\n"
              "  <Cap>a&lt;b&gt;&c</Cap>\r\n"
              "</Config>\r\n");
    EXPECT_EQ(root.CompactText(),
              "<Config><FormMain id=\"1\"><Left>10</Left><Empty /></FormMain><Cap>a&lt;b&gt;&c</Cap></Config>");
}

TEST(XmlElement, ChildrenAndAttributes) {
    TVelXmlNode1 n(nullptr, "N");
    EXPECT_EQ(n.GetOrAddChild(""), nullptr);
    EXPECT_EQ(n.ChildByName(""), nullptr);
    EXPECT_EQ(n.ChildCount(), 0);
    IVelXmlNode1 a = n.GetOrAddChild("A");
    // GetOrAddChild hands back the existing A, while AddChild always appends, leaving two children
    // named A.
    EXPECT_EQ(n.GetOrAddChild("A"), a);
    IVelXmlNode1 a2 = n.AddChild("A");
    IVelXmlNode1 b = n.AddChild("B");
    // Lookup by name is case-sensitive and returns the first match; out-of-range indices give null
    // instead of failing.
    EXPECT_EQ(n.ChildByName("A"), a);
    EXPECT_EQ(n.ChildByName("a"), nullptr);
    EXPECT_EQ(n.ChildAt(3), nullptr);
    EXPECT_EQ(n.ChildAt(-1), nullptr);
    // Removal is by pointer, so the second call finds nothing; the later children shift down one
    // place.
    EXPECT_TRUE(n.RemoveChild(a.Get()));
    EXPECT_FALSE(n.RemoveChild(a.Get()));
    EXPECT_EQ(n.ChildAt(0), a2);
    EXPECT_EQ(n.ChildAt(1), b);

    // Attribute names are case-sensitive here: Key and key stay apart, the second Key replaces the
    // value in its original place, and the empty name is dropped, giving N[Key=3,key=2].
    n.SetAttribute("Key", "1");
    n.SetAttribute("key", "2");
    n.SetAttribute("Key", "3");
    n.SetAttribute("", "ignored");
    EXPECT_EQ(Render(n), "N[Key=3,key=2](A B)");
    // With false as the second argument the lookup ignores case; by default KEY matches nothing
    // and the answer is empty.
    EXPECT_EQ(n.AttributeValue("KEY", false), "3");
    EXPECT_EQ(n.AttributeValue("KEY"), "");
    EXPECT_EQ(n.AttributeName(2), "");
    n.Clear();
    EXPECT_EQ(Render(n), "N");
}

TEST(XmlElement, TypedValues) {
    TVelXmlNode1 n(nullptr, "N");
    n.WriteBool("B", true);
    // The smallest int32 is spelt as an expression because the literal 2147483648 does not fit in
    // int.
    n.WriteInteger("I", -2147483647 - 1);
    // 2^53 + 1 cannot be held by a double, so reading it back exactly shows the int64 path does
    // not round through floating point.
    n.WriteInt64("L", 9007199254740993LL);
    n.WriteFloat("F", 0.1);
    n.WriteFloat("G", 1.5e300);
    n.WriteByte("Y", 255);
    n.WriteString("S", "Строка  с пробелами");
    EXPECT_EQ(n.CompactText(),
              "<N><B>True</B><I>-2147483648</I><L>9007199254740993</L><F>0.1</F><G>1.5e+300</G>"
              "<Y>255</Y><S>Строка  с пробелами</S></N>");

    bool b = false;
    int32_t i = 0;
    int64_t l = 0;
    double f = 0;
    uint8_t y = 0;
    std::string s;
    EXPECT_TRUE(n.ReadBool("B", b) && b);
    EXPECT_TRUE(n.ReadInteger("I", i) && i == -2147483647 - 1);
    EXPECT_TRUE(n.ReadInt64("L", l) && l == 9007199254740993LL);
    // Exact equality holds only because the writer printed enough digits for 0.1 to read back to
    // the same double.
    EXPECT_TRUE(n.ReadFloat("F", f) && f == 0.1);
    EXPECT_TRUE(n.ReadFloat("G", f) && f == 1.5e300);
    EXPECT_TRUE(n.ReadString("S", s) && s == "Строка  с пробелами");

    // Conversions that fail, and missing children, leave the value alone.
    n.WriteString("Bad", "12x");
    // 12x fails on its trailing letter, 2147483648 for exceeding int32, and Missing for lacking a
    // child; i keeps 7 through all three.
    n.WriteString("Big", "2147483648");
    n.WriteString("Comma", "1,5");
    n.WriteString("Word", "true");
    i = 7;
    EXPECT_FALSE(n.ReadInteger("Bad", i));
    EXPECT_FALSE(n.ReadInteger("Big", i));
    EXPECT_FALSE(n.ReadInteger("Missing", i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(n.ReadFloat("Comma", f));
    EXPECT_TRUE(n.ReadBool("Word", b));  // found, but only "True" is true
    EXPECT_FALSE(b);
    EXPECT_TRUE(n.ReadInt64("Big", l) && l == 2147483648LL);
    // The byte reader does not refuse values above 255: 300 minus 256 leaves 44.
    n.WriteString("Wide", "300");
    EXPECT_TRUE(n.ReadByte("Wide", y) && y == 44);  // low 8 bits

    std::chrono::system_clock::time_point t;
    // Dates are read as day.month.year then the time. D2 names 31 February and is rejected rather
    // than rolled over, and S is not a date at all.
    n.WriteString("D", "31.12.2025 23:59:58");
    n.WriteString("D2", "31.02.2025");
    ASSERT_TRUE(n.ReadDateTime("D", t));
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // The fields are checked in local time, so the test expects ReadDateTime to read the text as
    // local time.
    localtime_r(&tt, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2025);
    EXPECT_EQ(tm.tm_mday, 31);
    EXPECT_EQ(tm.tm_sec, 58);
    EXPECT_FALSE(n.ReadDateTime("D2", t));
    EXPECT_FALSE(n.ReadDateTime("S", t));

    n.WriteString("", "nothing");
    EXPECT_EQ(n.ChildByName(""), nullptr);
}
