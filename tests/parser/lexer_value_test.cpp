// Conversions between tokens and values.
#include <gtest/gtest.h>

#include "core/Context.h"
#include "parser/ClipsLexer.h"
#include "values/Exceptions.h"
#include "values/Value.h"

namespace ie {
namespace {

IStreamToken Lex(const std::string& text) {
    // The lexer is a temporary and only its first token is kept.
    return TIEClipsStream(std::make_unique<TOXStringStream>(text)).ReadToken();
}

TEST(LexerValue, TokensBecomeValues) {
    struct Case { const char* input; TIEType kind; const char* printed; };
    // Words become atoms; lowercase "true" stays an ordinary atom, since only "TRUE" maps to the
    // shared constant. Hex words become integers of their value, and punctuation tokens become
    // string values rather than atoms.
    const Case cases[] = {
        {"abc", TIEType::dtAtom, "abc"},
        {"true", TIEType::dtAtom, "true"},
        {"\"a b\"", TIEType::dtString, "\"a b\""},
        {"-12", TIEType::dtInteger, "-12"},
        {"0x10", TIEType::dtInteger, "16"},
        {"2.5", TIEType::dtFloat, "2.5000"},
        {"?x", TIEType::dtVariable, "?x"},
        {"$?y", TIEType::dtMultiVariable, "$?y"},
        {"(", TIEType::dtString, "\"40\""},
        {"=", TIEType::dtString, "\"61\""},
    };
    for (const Case& c : cases) {
        IIEValue v = Lex(c.input)->AsValue();
        ASSERT_TRUE(v) << c.input;
        EXPECT_EQ(v->DType(), c.kind) << c.input;
        EXPECT_EQ(v->PrintForm(), c.printed) << c.input;
        // None of these inputs may yield one of the shared constant instances.
        EXPECT_FALSE(IsSharedConstant(v.Get())) << c.input;
    }
}

TEST(LexerValue, SharedConstants) {
    // The pointer comparison checks for the very same instance. TRUE and FALSE match only in upper
    // case ("False" does not), nil matches in any case, and the end token of empty input maps to
    // EOFValue.
    EXPECT_EQ(Lex("TRUE")->AsValue().Get(), TrueValue().Get());
    EXPECT_EQ(Lex("FALSE")->AsValue().Get(), FalseValue().Get());
    EXPECT_EQ(Lex("NIL")->AsValue().Get(), NilValue().Get());
    EXPECT_EQ(Lex("nil")->AsValue().Get(), NilValue().Get());
    EXPECT_EQ(Lex("nIl")->AsValue().Get(), NilValue().Get());
    EXPECT_EQ(Lex("")->AsValue().Get(), EOFValue().Get());
    EXPECT_NE(Lex("False")->AsValue().Get(), FalseValue().Get());
    EXPECT_NE(Lex("nils")->AsValue().Get(), NilValue().Get());
}

TEST(LexerValue, VariablesInAContext) {
    // The child context has no binding of its own, so "?x" must resolve through its parent. An
    // unknown name throws EIEException naming the variable without its "$?" prefix.
    TIEContext root(nullptr);
    root.SetVariable("x", MakeInteger(7));
    auto child = root.CreateChild();
    EXPECT_EQ(Lex("?x")->AsValueIn(child.get())->AsInteger(), 7);
    try {
        Lex("$?missing")->AsValueIn(child.get());
        FAIL();
    } catch (const EIEException& e) {
        EXPECT_STREQ(e.what(), "Unknown variable name: missing");
    }
    // Without a context, or for other tokens, the plain value.
    EXPECT_EQ(Lex("?x")->AsValueIn(nullptr)->DType(), TIEType::dtVariable);
    // A token that is not a variable ignores the context and converts as usual.
    EXPECT_EQ(Lex("x")->AsValueIn(child.get())->AsAtom(), "x");
}

TEST(LexerValue, AssignFromValueRoundTrips) {
    // The list includes fact ids, descriptors and slots, which no lexer text produces.
    // AssignFromValue stores the value's kind as the token's data type, and AsValue must rebuild
    // an equal value of the same kind.
    const IIEValue values[] = {
        MakeAtom("w"), MakeString("s t"), MakeInteger(-3), MakeFloat(1.25),
        IIEValue(new TIEValue("v", TIEType::dtVariable)), IIEValue(new TIEValue("m", TIEType::dtMultiVariable)),
        IIEValue(new TIEValue(4, TIEType::dtFactId)), IIEValue(new TIEValue(9, TIEType::dtDescriptor)),
        IIEValue(new TIEValue("sl", TIEType::dtSlot)), IIEValue(new TIEValue("ms", TIEType::dtMultiSlot)),
    };
    for (const IIEValue& v : values) {
        TIEStreamToken t;
        t.AssignFromValue(v);
        EXPECT_EQ(t.DataType(), int(v->DType())) << v->PrintForm();
        IIEValue back = t.AsValue();
        EXPECT_EQ(back->DType(), v->DType()) << v->PrintForm();
        EXPECT_TRUE(back->Equals(v.Get())) << v->PrintForm();
    }
    // An external address travels through the token as a number and comes back unchanged.
    IIEValue addr(new TIEValue());
    addr->SetAsExternalAddress(0x1234);
    TIEStreamToken t;
    t.AssignFromValue(addr);
    EXPECT_EQ(t.AsValue()->AsExternalAddress(), 0x1234u);
}

}  // namespace
}  // namespace ie
