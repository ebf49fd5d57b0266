// deftemplate: slot qualifiers, type words, defaults with their static checks
// and conversions, implicit types, extends and is-a, and the printed form.
#include "functions/FunctionCall.h"
#include "parser/DataParserFixture.h"

using namespace ie;
using namespace ie::test;

namespace {

// Fixture whose helpers each define template p from one slot text and inspect slot s; each call
// redefines p under the same name, and a non-empty Run result, meaning an error, is returned in
// place of the inspected value.
class TemplateTest : public DataParserTest {
protected:
    // The kinds of slot s of template p after reading a declaration of it.
    std::string Kinds(const std::string& slotText) {
        std::string r = Run("(deftemplate p " + slotText + ")");
        if (!r.empty()) return r;
        // The kinds are written in upper case and joined with blanks, such as "INTEGER FLOAT".
        return UpperKindText(Slot("p", "s")->SlotType(), " ");
    }
    // The default of slot s as printed, with its kind.
    std::string Default(const std::string& slotText) {
        std::string r = Run("(deftemplate p " + slotText + ")");
        if (!r.empty()) return r;
        const IIEValue& d = Slot("p", "s")->SlotDefault();
        // The kind name is appended so that a converted default (1 dtInteger) can be told apart
        // from one kept as written (1.5000 dtFloat).
        return d->PrintForm() + " " + KindName(d->DType());
    }
};

// The INTEGER slot stores 1.5 as 1; the default clause is printed on its own line, indented under
// its slot.
TEST_F(TemplateTest, PrintsBackTheTemplate) {
    ASSERT_EQ(Run("(deftemplate p (slot a (type INTEGER) (default 1.5)) (multislot m))"), "");
    EXPECT_EQ(Template("p")->PrintForm(),
              "(deftemplate p\r\n"
              "    (slot a (type INTEGER)\r\n"
              "            (default 1) )\r\n"
              "    (multislot m )\r\n"
              ")");
}

// A template printed and read again must print the same text, so PrintForm has to emit comments,
// ranges, allowed values, cardinality, units and dynamic defaults in a form the parser accepts.
TEST_F(TemplateTest, PrintedTemplatesReadBackUnchanged) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"p", "(deftemplate p \"a comment\" (slot a (type INTEGER) (default 1.5)) (multislot m (default x y)))"},
        {"q", "(deftemplate q (slot x (type NUMBER) (range 0 10) (default 5)) (slot y (allowed-symbols red green)))"},
        {"r", "(deftemplate r (multislot xs (type INTEGER) (cardinality 1 3)) (slot s (type STRING) (default \"z z\")))"},
        {"u", "(deftemplate u (slot d (default-dynamic (+ 1 2))) (slot w (units \"m s\")))"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(c.text), "") << c.text;
        const std::string printed = Template(c.name)->PrintForm();
        // Running the printed text replaces the template of the same name, and that replacement is
        // printed again for comparison.
        ASSERT_EQ(Run(printed), "") << printed;
        EXPECT_EQ(Template(c.name)->PrintForm(), printed);
    }
}

TEST_F(TemplateTest, DefaultsAreCheckedAndConverted) {
    struct Case {
        const char* slot;
        const char* expected;
    } cases[] = {
        {"(slot s (type INTEGER) (default 1.5))", "1 dtInteger"},
        {"(slot s (type INTEGER) (default -2.9))", "-2 dtInteger"},
        {"(slot s (type FLOAT) (default 2))", "2.0000 dtFloat"},
        {"(multislot s (default a b c))", "a b c  dtList"},
        {"(slot s (default (+ 1 2)))", "3 dtInteger"},
        {"(slot s (default-dynamic (+ 1 2)))", "(+ 1 2) dtFunCall"},
        // nil (printed empty) is "no value" in any single-field slot
        {"(slot s (type INTEGER))", " dtAtom"},
        {"(slot s (type INTEGER) (default nil))", " dtAtom"},
        {"(slot s (type INTEGER) (range 5 9))", " dtAtom"},
        {"(multislot s (type INTEGER))", " dtList"},
        {"(slot s (Default 1) (Type INTEGER))", "1 dtInteger"},
        // a default of another kind is no default for an INTEGER slot
        {"(slot s (type INTEGER) (default abc))",
         "ERROR: Parsing Error, Not a INTEGER type.  Value (abc) is a dtAtom type for ParseValue slot in "
         "ParseValue(SlotTypes) at line 1: ( deftemplate p ( slot s ( type INTEGER ) ( default abc "},
        // the type comes after the default: the slot's own check refuses it
        {"(slot s (default abc) (type INTEGER))",
         "ERROR: Parsing Error, Not a INTEGER type.  Value (abc) is a dtAtom type for s slot in ParseFactTemplateSlot "
         "at line 1: ( deftemplate p ( slot s ( default abc ) ( type INTEGER ) ) "},
        {"(slot s (type INTEGER) (range 0 10) (default 11))",
         "ERROR: Parsing Error, Value \"11\" is not valid, Range must be between 0.0000 and 10.0000 in "
         "ParseValue(SlotTypes) at line 1: ( deftemplate p ( slot s ( type INTEGER ) ( range 0 10 ) ( default 11 "},
    };
    // Each case defines p again, so every case starts from a fresh slot s.
    for (const auto& c : cases) EXPECT_EQ(Default(c.slot), c.expected) << c.slot;
    ASSERT_EQ(Run("(deftemplate p (slot s (default-dynamic (+ 1 2))))"), "");
    // Only the default-dynamic form marks the slot as dynamic.
    EXPECT_TRUE(Slot("p", "s")->DefaultDynamic());
}

// With static checks off, a default keeps its written kind even when it does not fit the slot
// type.
TEST_F(TemplateTest, WithoutStaticChecksDefaultsStayAsWritten) {
    engine.Parser().StaticChecks = false;
    EXPECT_EQ(Default("(slot s (type INTEGER) (default 1.5))"), "1.5000 dtFloat");
    EXPECT_EQ(Default("(slot s (type INTEGER) (default abc))"), "abc dtAtom");
    // Static checks are turned back on so that the next case shows that an empty set of type
    // checks alone is enough to leave the default unchecked.
    engine.Parser().StaticChecks = true;
    engine.SetTypeChecks({});
    EXPECT_EQ(Default("(slot s (type INTEGER) (default abc))"), "abc dtAtom");
}

// Each type word expands to a set of kinds: LEXEME gives ATOM STRING, NUMBER gives INTEGER FLOAT,
// FACTID and CLASS include INTEGER, a multislot adds LIST and MULTISLOT, and ?VARIABLE allows
// every single-field kind.
TEST_F(TemplateTest, TypeWordsGiveKinds) {
    // The deftype money contributes its base kinds, INTEGER FLOAT, when it is used as a type word.
    ASSERT_EQ(Run("(deftype money extends (type NUMBER) (range 0 100))"), "");
    struct Case {
        const char* slot;
        std::string expected;
    } cases[] = {
        {"(slot s (type SYMBOL STRING))", "ATOM STRING"},
        {"(slot s (type ATOM))", "ATOM"},
        {"(slot s (type LEXEME))", "ATOM STRING"},
        {"(slot s (type NUMBER))", "INTEGER FLOAT"},
        {"(slot s (type FACTID))", "INTEGER FACTID"},
        {"(slot s (type CLASS))", "INTEGER CLASS"},
        {"(slot s (type FACT))", "FACT"},
        {"(multislot s (type INTEGER))", "INTEGER LIST MULTISLOT"},
        {"(slot s (type INTEGER ?VARIABLE))", UpperKindText(SingleFieldKinds, " ")},
        {"(slot s (type money))", "INTEGER FLOAT"},
        {"(slot s (type symbol))",
         "ERROR: Parsing Error, Invalid slot type: symbol in ParseSlotTypes at line 1: ( deftemplate p ( slot s ( type "
         "symbol "},
        {"(slot s (type Integer))",
         "ERROR: Parsing Error, Invalid slot type: Integer in ParseSlotTypes at line 1: ( deftemplate p ( slot s ( type "
         "Integer "},
        {"(slot s (type \"INTEGER\"))",
         "ERROR: Parsing Error, Invalid slot type: \\\"INTEGER\"\\ in ParseSlotTypes at line 1: ( deftemplate p ( slot "
         "s ( type \\\"INTEGER\"\\ "},
        {"(slot s (type money money))",
         "ERROR: Parsing Error, Multiple inheritance is not allowed for deftypes in ParseSlotTypes at line 1: "
         "( deftemplate p ( slot s ( type money money "},
        {"(slot s (type FUZZY NUMBER))",
         "ERROR: Parsing Error, Cannot mix fuzzy type with other primitive types in ParseSlotTypes at line 1: "
         "( deftemplate p ( slot s ( type FUZZY NUMBER "},
    };
    // Type words are case-sensitive and must be words, so symbol, Integer and a quoted string are
    // all refused; naming two deftypes is refused, and FUZZY cannot be combined with other types.
    for (const auto& c : cases) EXPECT_EQ(Kinds(c.slot), c.expected) << c.slot;
    ASSERT_EQ(Run("(deftemplate p (slot s (type money)))"), "");
    // A slot typed with a plain deftype refers to that same type object, not to a copy.
    EXPECT_EQ(Slot("p", "s")->ExtendedTypeInfo(), Type("money"));
}

// A global whose value is a type name is resolved to that defined type.
TEST_F(TemplateTest, AGlobalVariableNamesADefinedType) {
    ASSERT_EQ(Run("(deftype money extends (type NUMBER)) (defglobal ?*t* = money)"
                  "(deftemplate p (slot s (type ?*t*)))"),
              "");
    EXPECT_EQ(Slot("p", "s")->ExtendedTypeInfo(), Type("money"));
}

// Constraint qualifiers without a named type build an implicit type named "implicit", based on the
// kinds from the type clause; ?VARIABLE as the upper bound gives kUnlimitedMaxRange.
TEST_F(TemplateTest, ConstraintQualifiersBuildAnImplicitType) {
    ASSERT_EQ(Run("(deftemplate p (slot s (type INTEGER) (range 0 ?VARIABLE) (units kg) (allowed-integers 1 2.7 3)))"),
              "");
    const IIEDefinedType& t = Slot("p", "s")->ExtendedTypeInfo();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Implicit());
    EXPECT_EQ(t->Name(), "implicit");
    EXPECT_EQ(t->BaseTypes(), TIETypes{TIEType::dtInteger});
    EXPECT_TRUE(t->RangeLimited());
    EXPECT_EQ(t->MinRange(), 0.0);
    EXPECT_EQ(t->MaxRange(), TIEDefinedType::kUnlimitedMaxRange);
    EXPECT_EQ(t->Units(), "kg");
    ASSERT_EQ(t->AllowedIntegerCount(), 3);
    // The allowed integer 2.7 is truncated to 2 and kept at position 1.
    EXPECT_EQ(t->AllowedInteger(1), 2);
    EXPECT_EQ(Slot("p", "s")->PrintForm(),
              "(slot s (type INTEGER)\r\n    (range 0 ?VARIABLE) \r\n    (units kg)\r\n    (allowed-integers 1 2 3 ) "
              "\r\n)");
}

// Constraints added to a named type produce a new implicit type, so money keeps its range of 0 to
// 100 while the slot's own type has a maximum of 5.
TEST_F(TemplateTest, ConstraintsOnANamedTypeLeaveItUnchanged) {
    ASSERT_EQ(Run("(deftype money extends (type NUMBER) (range 0 100))"
                  "(deftemplate p (slot s (type money) (range 1 5)))"),
              "");
    const IIEDefinedType& t = Slot("p", "s")->ExtendedTypeInfo();
    ASSERT_TRUE(t);
    EXPECT_NE(t, Type("money"));
    EXPECT_TRUE(t->Implicit());
    EXPECT_EQ(t->MaxRange(), 5.0);
    EXPECT_EQ(Type("money")->MaxRange(), 100.0);
    EXPECT_EQ(Type("money")->MinRange(), 0.0);
}

// Cardinality bounds may be a global (?*n* is 4) or an expression ((+ 1 1) gives 2), and ?VARIABLE
// as the lower bound gives 0.
TEST_F(TemplateTest, CardinalityBoundsAndVariables) {
    ASSERT_EQ(Run("(defglobal ?*n* = 4)(deftemplate p (multislot s (cardinality 2 ?*n*)) "
                  "(multislot t (cardinality ?VARIABLE (+ 1 1))))"),
              "");
    const IIEDefinedType& s = Slot("p", "s")->ExtendedTypeInfo();
    EXPECT_TRUE(s->CardinalityLimited());
    EXPECT_EQ(s->MinCardinality(), 2);
    EXPECT_EQ(s->MaxCardinality(), 4);
    const IIEDefinedType& t = Slot("p", "t")->ExtendedTypeInfo();
    EXPECT_EQ(t->MinCardinality(), 0);
    EXPECT_EQ(t->MaxCardinality(), 2);
    // the default of a limited multislot has the fewest elements allowed
    EXPECT_EQ(Slot("p", "s")->SlotDefault()->RawList()->Count(), 2);
}

// Allowed-value clauses convert their values to the clause's kind: lexemes turn 1 into "1",
// strings quote the symbol a, and floats evaluate (+ 1 1) to 2.0000.
TEST_F(TemplateTest, AllowedValueClausesConvertTheirValues) {
    struct Case {
        const char* clause;
        const char* printed;
    } cases[] = {
        {"(allowed-values a \"b\" 1 2.5)", "    (allowed-values a \"b\" 1 2.5000 )\r\n"},
        {"(allowed-lexemes a 1)", "    (allowed-lexemes a \"1\" )\r\n"},
        {"(allowed-strings a \"b\")", "    (allowed-strings \"a\" \"b\" )\r\n"},
        {"(allowed-symbols \"a\" 1)", "    (allowed-symbols a 1 )\r\n"},
        {"(allowed-numbers 1 2.5 \"3\")", "    (allowed-numbers 1 3 2.5000 ) \r\n"},
        {"(allowed-integers 1 2.9)", "    (allowed-integers 1 2 ) \r\n"},
        {"(allowed-floats 1 (+ 1 1))", "    (allowed-floats 1.0000 2.0000 ) \r\n"},
        {"(allowed-symbols a) (allowed-integers 1)", "    (allowed-integers 1 ) \r\n    (allowed-symbols a )\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(std::string("(deftemplate p (slot s ") + c.clause + "))"), "") << c.clause;
        EXPECT_EQ(Slot("p", "s")->ExtendedTypeInfo()->AllowedValuesText(), c.printed) << c.clause;
    }
}

// is-a makes an implied template with one multislot, __Data, typed by the deftype, and its printed
// form is that single line.
TEST_F(TemplateTest, IsAMakesAnImpliedTemplateOfTheType) {
    ASSERT_EQ(Run("(deftype money extends (type NUMBER) (range 0 100))(deftemplate q is-a money)"), "");
    IFactTemplate q = Template("q");
    EXPECT_TRUE(q->IsImplied());
    EXPECT_EQ(q->SlotByName("__Data")->ExtendedTypeInfo(), Type("money"));
    EXPECT_TRUE(q->SlotByName("__Data")->IsMultislot());
    EXPECT_EQ(q->PrintForm(), "(deftemplate q is-a money)");
    ASSERT_EQ(Run("(deffacts f (q 1 2))"), "");
    // Each field of an is-a fact is checked against the type's range; the error for the whole
    // value wraps the error for the offending field, 200.
    EXPECT_EQ(Run("(deffacts f (q 1 200))"),
              "ERROR: Parsing Error, Value \"1 200 \" is not valid, Value \"200\" is not valid, Range must be between "
              "0.0000 and 100.0000 in ParseValue(SlotTypes) at line 1: ( deffacts f ( q 1 200 ");
}

// A child template gets its parent's slots plus its own; a slot the child declares again overrides
// only in the child, so the parent's y still defaults to nil.
TEST_F(TemplateTest, ExtendsInheritsTheParentsSlots) {
    ASSERT_EQ(Run("(deftemplate a (slot x (default 1)) (slot y))"
                  "(deftemplate b extends a (slot y (default 2)) (slot z))"),
              "");
    IFactTemplate b = Template("b");
    EXPECT_EQ(b->Parent(), Template("a"));
    ASSERT_EQ(b->SlotCount(), 3);
    EXPECT_EQ(b->SlotByName("x")->SlotDefault()->PrintForm(), "1");
    EXPECT_EQ(b->SlotByName("y")->SlotDefault()->PrintForm(), "2");
    EXPECT_TRUE(Template("a")->SlotByName("y")->SlotDefault()->Equals(NilValue().Get()));
    // an unknown parent is no parent
    ASSERT_EQ(Run("(deftemplate c extends nothing (slot z))"), "");
    EXPECT_FALSE(Template("c")->Parent());
}

// A repeated slot name replaces the earlier slot instead of adding a second one.
TEST_F(TemplateTest, ALaterSlotReplacesAnEarlierOne) {
    ASSERT_EQ(Run("(deftemplate p (slot s (default 1)) (slot s (default 2)))"), "");
    ASSERT_EQ(Template("p")->SlotCount(), 1);
    EXPECT_EQ(Slot("p", "s")->SlotDefault()->PrintForm(), "2");
}

// OnParseFactTemplate fires once per template, in source order, even for a template that has no
// slots.
TEST_F(TemplateTest, EventAndFilingHappenOncePerTemplate) {
    std::vector<std::string> seen;
    engine.Parser().OnParseFactTemplate = [&](TIEClipsParser&, const IFactTemplate& t) { seen.push_back(t->Name()); };
    ASSERT_EQ(Run("(deftemplate a) (deftemplate b \"c\" (slot x))"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Template("b")->Comment(), "c");
    // A filed template is owned by the engine that parsed it.
    EXPECT_EQ(Template("b")->Owner(), &engine);
    // a failed template is not filed
    EXPECT_NE(Run("(deftemplate bad (slot x (type NOPE)))"), "");
    // The failing template named bad is not filed.
    EXPECT_FALSE(Template("bad"));
}

}  // namespace
