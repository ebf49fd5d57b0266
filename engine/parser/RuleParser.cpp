// The rule section of the parser: `defrule`, conditional elements, field
// constraints, and the printed forms of rules and patterns.
#include <algorithm>

#include "core/FactOwner.h"
#include "core/FactSlot.h"
#include "core/InferenceEngine.h"
#include "core/Rule.h"
#include "parser/ClipsLexer.h"
#include "parser/ClipsParser.h"
#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

namespace {

// Strips leading and trailing bytes at or below the space code, control characters included. The
// cast to unsigned char keeps bytes above 127 from reading as negative and being stripped. For
// example, " \t;x\r" gives ";x".
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Every CR LF inside the text followed by four blanks.
std::string Indent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Only a CR LF pair triggers the blanks; a lone "\n" or "\r" is copied unchanged. For
        // example, "a\r\nb" becomes "a\r\n    b", so continuation lines line up under the
        // four-blank rule indentation.
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') out += "    ";
    }
    return out;
}

// Comment lines, each trimmed; a line without its own ";" gets "; ".
std::string CommentLines(const std::string& c) {
    std::string out;
    size_t pos = 0;
    // The condition is <= so text ending right after a line break gets one more pass. That pass
    // finds an empty line, which is dropped like every blank line.
    while (pos <= c.size()) {
        size_t nl = c.find_first_of("\r\n", pos);
        std::string line = Trim(c.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (!line.empty()) {
            if (line[0] != ';') line = "; " + line;
            out += line + "\r\n";
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
        // A CR LF pair counts as one break, and a lone CR or LF also ends a line. For example,
        // "x\r\n;y" gives "; x\r\n;y\r\n".
        if (c[nl] == '\r' && pos < c.size() && c[pos] == '\n') ++pos;
    }
    return out;
}

// Empties the shared pending-template list on scope exit unless done is set. When a parse error is
// thrown part-way through a rule, the implied templates it made are not carried into the next
// rule.
struct TRuleTemplateGuard {
    std::vector<IFactTemplate>& pending;
    bool done = false;
    ~TRuleTemplateGuard() {
        if (!done) pending.clear();
    }
};

}  // namespace

// The parsed rule is handed to the FileRule callback. When no callback is set, the rule is
// destroyed on return and nullptr is answered.
void* TIEClipsParser::ParseRuleConstruct() {
    if (!RuleEngine) RaiseParseError("ParseRule", "Rules are not available in this engine");
    std::unique_ptr<TRule> rule = ParseRule();
    return FileRule ? FileRule(std::move(rule)) : nullptr;
}

// The template a pattern names: the engine's, one made earlier for this
// rule, or a new implied one (filed only when the rule is complete).
IFactTemplate TIEClipsParser::RuleTemplate(const std::string& name) {
    IFactOwner& owner = RuleEngine->FactOwner();
    if (IFactTemplate t = owner.FindTemplate(name)) return t;
    // Searching the pending list before creating keeps two patterns of one rule that name the same
    // unknown template on a single implied template.
    for (const IFactTemplate& t : fPendingTemplates)
        if (t->Name() == name) return t;
    IFactTemplate t = TFactTemplate::CreateImplied(&owner, name);
    fPendingTemplates.push_back(t);
    return t;
}

// defrule := "(" "defrule" name [comment] [declare] pattern* "=>" call* ")"
std::unique_ptr<TRule> TIEClipsParser::ParseRule() {
    const char* ctx = "ParseRule";
    if (!RuleEngine) RaiseParseError(ctx, "Rules are not available in this engine");
    // Cleared before the guard is armed, so leftovers from an earlier call never get filed with
    // this rule.
    fPendingTemplates.clear();
    TRuleTemplateGuard guard{fPendingTemplates};
    IStreamToken t = Next();
    if (!t->IsChar('(')) RaiseParseError(ctx, "Expected \"( defrule\"");
    t = Next();
    if (!t->IsWord("defrule")) RaiseParseError(ctx, "Expected \"( defrule\"");
    t = Next();
    if (t->DataType() != tkWord) RaiseParseError(ctx, "Missing name");
    auto rule = std::make_unique<TRule>(RuleEngine);
    rule->BeginUpdate();
    rule->SetRuleName(t->Text());
    t = Next();
    // An optional string right after the name is the rule's comment. Any other token goes back for
    // the next step.
    if (t->DataType() == tkString) rule->SetComment(t->Text());
    else PushBack(t);

    // declare := "(" "declare" ("(" property value ")")* ")"
    t = Next();
    // A "(" after the name may open either the declare block or the first pattern. Only the
    // following word tells which, so both tokens go back when it is not "declare".
    if (t->IsChar('(')) {
        IStreamToken w = Next();
        if (w->IsWord("declare")) {
            for (;;) {
                t = Next();
                if (t->IsChar(')')) break;
                if (!t->IsChar('(')) RaiseParseError(ctx, "Expected \")\"");
                IStreamToken prop = Next();
                const bool salience = prop->IsWord("salience");
                const bool oneShot = prop->IsWord("oneshot");
                const bool enabled = prop->IsWord("enabled");
                if (!salience && !oneShot && !enabled)
                    RaiseParseError(ctx, "Expected rule property, salience, oneshot, or enabled");
                IStreamToken v = Next();
                if (salience) {
                    // A salience value is an integer or variable token, or a function call, which
                    // is stored unevaluated as the value.
                    if (v->DataType() == tkInteger || v->DataType() == tkVariable) {
                        rule->SetSalienceValue(TokenValue(v));
                    } else if (v->IsChar('(')) {
                        PushBack(v);
                        rule->SetSalienceValue(IIEValue(new TIEValue(ParseFunCall())));
                    } else {
                        RaiseParseError(ctx, Format("Expected integer, variable, or function call for %s", "salience"));
                    }
                } else {
                    IIEValue value;
                    if (v->IsChar('(')) {
                        PushBack(v);
                        IFunCall call = ParseFunCall();
                        // For oneshot and enabled, a function call is evaluated at once in the
                        // engine's root context. The property is on only when the result equals
                        // TRUE, so a null result, FALSE or 1 all turn it off.
                        value = call->Evaluate(Engine().RootContext().Root());
                    } else {
                        value = TokenValue(v);
                    }
                    const bool on = value && value->Equals(TrueValue().Get());
                    if (oneShot) rule->SetOneShot(on);
                    else rule->SetEnabled(on);
                }
                t = Next();
                if (!t->IsChar(')')) RaiseParseError(ctx, "Expected \")\"");
            }
        } else {
            PushBack(w);
            PushBack(t);
        }
    } else {
        PushBack(t);
    }

    TRuleVariables variables;
    ParseRulePatterns(*rule, variables);
    t = Next();
    // The lexer gives "=>" as the character "=" followed by the word ">", so both are checked in
    // turn.
    if (!t->IsChar('=')) RaiseParseError(ctx, "Expected \"=>\"");
    t = Next();
    if (!t->IsWord(">")) RaiseParseError(ctx, "Expected \"=>\"");
    ParseRuleActions(*rule);
    t = Next();
    if (!t->IsChar(')')) RaiseParseError(ctx, "Expected \")\"");
    // The hook runs before EndUpdate, while the rule is still open for changes.
    if (OnParseRule) OnParseRule(*this, *rule);
    rule->EndUpdate();
    // Templates made up for the rule are filed now that it is complete.
    IFactOwner& owner = RuleEngine->FactOwner();
    // A pending template is filed only if the owner still has no template of that name when the
    // rule is complete.
    for (const IFactTemplate& tpl : fPendingTemplates)
        if (!owner.FindTemplate(tpl->Name())) owner.AddTemplate(tpl);
    fPendingTemplates.clear();
    // Set only after a successful finish, so the guard clears the list on every error path.
    guard.done = true;
    return rule;
}

// lhs := ([?var "<-"] pattern)*
void TIEClipsParser::ParseRulePatterns(TRule& rule, TRuleVariables& variables) {
    const char* ctx = "ParseRulePatterns";
    for (;;) {
        IStreamToken t = Next();
        std::string bound;
        // A variable token must be followed by "<-", and it names the fact matched by the pattern
        // after it.
        if (t->DataType() == tkVariable) {
            bound = t->Text();
            IStreamToken arrow = Next();
            if (!arrow->IsWord("<-")) RaiseParseError(ctx, "Expected \"<-\"");
        } else if (t->IsChar('(')) {
            PushBack(t);
        } else {
            PushBack(t);
            return;
        }
        std::unique_ptr<TIEPattern> p = ParsePattern(0, variables);
        if (!bound.empty()) {
            // The "exists" form is rejected as well, since it adds 2 to the negated count.
            if (p->NegatedCount() != 0 || p->Name() == kTestPatternName)
                RaiseParseError(ctx, "\"not\" and \"test\" CEs cannot be bound to variables");
            p->SetBoundName(bound);
        }
        rule.AddPattern(std::move(p));
    }
}

// pattern := "(" ("not"|"exists"|"unique"|"explicit") pattern ")"
//          | "(" "test" call ")" | "(" name constraints ")"
std::unique_ptr<TIEPattern> TIEClipsParser::ParsePattern(int negatedCount, TRuleVariables& variables) {
    const char* ctx = "ParsePattern";
    IStreamToken open = Next();
    if (!open->IsChar('(')) RaiseParseError(ctx, "Expected \"( <atom>\"");
    // The pattern's comment is the white space and comments read before its "(".
    const std::string comment = Trim(open->WhiteSpace());
    IStreamToken w = Next();
    if (w->DataType() != tkWord) RaiseParseError(ctx, "Expected \"( <atom>\"");
    auto close = [&]() {
        IStreamToken c = Next();
        if (!c->IsChar(')')) RaiseParseError(ctx, "Expected \")\"");
    };
    const std::string word = w->Text();
    std::unique_ptr<TIEPattern> p;
    if (word == "not" || word == "exists" || word == "unique" || word == "explicit") {
        // "not" adds 1, "exists" adds 2, "unique" and "explicit" add 0. For example, (not (exists
        // (foo))) reaches foo with count 3, which PrintPattern prints back as (not (exists ...)).
        const int count = negatedCount + (word == "not" ? 1 : word == "exists" ? 2 : 0);
        p = ParsePattern(count, variables);
        if (word == "unique") p->SetUnique(true);
        if (word == "explicit") p->SetExplicit(true);
        // An inner comment wins; the outer one is used only when the inner pattern has none.
        if (p->Comment().empty()) p->SetComment(comment);
        close();
        return p;
    }
    if (word == kTestPatternName) {
        p = std::make_unique<TIEPattern>(nullptr, RuleTemplate(kTestPatternName), 0);
        p->SetName(kTestPatternName);
        p->SetComment(comment);
        IIEValue call(new TIEValue(ParseFunCall()));
        // An odd count flips the test. (not (test ...)) has count 1 and gives sttNotEquals, while
        // (exists (test ...)) has count 2 and gives sttEquals.
        const TSlotTestType type = (negatedCount & 1) ? TSlotTestType::sttNotEquals : TSlotTestType::sttEquals;
        p->AddTest(kImpliedSlotName, std::make_unique<TIEPatternMatchTest>(call, -1, true, type));
        close();
        return p;
    }
    IFactTemplate tpl = RuleTemplate(word);
    p = std::make_unique<TIEPattern>(nullptr, tpl, negatedCount);
    p->SetComment(comment);
    // For an implied template, the whole pattern body is one multislot group under the implied
    // slot name.
    if (tpl->IsImplied()) {
        ParseSlotGroup(*p, kImpliedSlotName, true, variables);
    } else {
        for (;;) {
            IStreamToken t = Next();
            if (t->IsChar(')')) break;
            if (!t->IsChar('(')) RaiseParseError(ctx, "Expected \")\"");
            IStreamToken name = Next();
            if (name->DataType() != tkWord) RaiseParseError(ctx, Format("Bad Slot Name: %s", name->PrintForm()));
            const IFactSlot& slot = tpl->SlotByName(name->Text());
            ParseSlotGroup(*p, slot->Name(), slot->IsMultislot(), variables, slot->IsFuzzy() ? slot.Get() : nullptr);
        }
    }
    if (OnParsePattern) OnParsePattern(*this, *p);
    return p;
}

// constraints := term (("&"|"|") term)* ... ")"   (fields of a multislot in turn)
// term := ["~"] (constant | ?var | $?var | ":" call | "=" call)
IIEValue TIEClipsParser::ParseFuzzyTerm(const TFactSlot& slot) {
    IIEValue value = ParseValue();
    if (!value) RaiseParseError("ParsePattern", Format("Bad Slot Value: %s", fStream->CurrentToken()->PrintForm()));
    try {
        TIEContext* root = &fEngine.RootContext();
        // Lists are passed on as they are; other values are evaluated in the root context before
        // the engine turns them into the slot's fuzzy value.
        if (!value->Is(TIEType::dtList)) value = value->Evaluate(root);
        return fEngine.FuzzyValueForSlot(slot, value, root);
    } catch (const EIEParseException&) {
        throw;
    } catch (const EOXException& e) {
        RaiseParseError("ParsePattern", e.what());
    }
}

void TIEClipsParser::ParseSlotGroup(TIEPattern& pattern, const std::string& slot, bool multislot,
                                    TRuleVariables& variables, const TFactSlot* fuzzy) {
    const char* ctx = "ParsePattern";
    // The field is -1 for a single slot. For a multislot it counts fields from 0, and fields ends
    // as the highest field plus one.
    int32_t field = multislot ? 0 : -1;
    int fields = 0;
    bool conjunction = true;
    IStreamToken t = Next();
    // An empty group of a multislot records length 0; an empty single slot adds no test.
    if (t->IsChar(')')) {
        if (multislot) pattern.SetMultislotLength(pattern.IndexOfSlot(slot), 0);
        return;
    }
    for (;;) {
        bool negated = false;
        if (t->IsChar('~')) {
            negated = true;
            t = Next();
        }
        const TSlotTestType type = negated ? TSlotTestType::sttNotEquals : TSlotTestType::sttEquals;
        auto add = [&](const IIEValue& value, TSlotTestType testType, bool conj) {
            pattern.AddTest(slot, std::make_unique<TIEPatternMatchTest>(value, field, conj, testType));
        };
        // In a fuzzy slot, constants go through ParseFuzzyTerm, while variables, ":" and "=" are
        // handled as in any other slot.
        if (fuzzy && t->DataType() != tkVariable && t->DataType() != tkMultiVariable && !t->IsWord(":") &&
            !t->IsChar('=')) {
            PushBack(t);
            add(ParseFuzzyTerm(*fuzzy), type, conjunction);
        } else if (t->DataType() == tkVariable || t->DataType() == tkMultiVariable) {
            const TIEType kind = t->DataType() == tkVariable ? TIEType::dtVariable : TIEType::dtMultiVariable;
            // The first use of a variable records its kind. Later uses take the recorded kind, so
            // ?x followed by $?x are both built as single-field variables.
            auto [it, fresh] = variables.try_emplace(t->Text(), kind);
            add(IIEValue(new TIEValue(t->Text(), it->second)), type, conjunction);
        } else if (t->IsWord(":")) {
            IStreamToken c = Next();
            if (!c->IsChar('(')) RaiseParseError(ctx, Format("Bad Slot Value: %s", c->PrintForm()));
            PushBack(c);
            add(IIEValue(new TIEValue(ParseFunCall())), type, conjunction);
        } else if (t->IsChar('=')) {
            IStreamToken c = Next();
            if (!c->IsChar('(')) RaiseParseError(ctx, Format("Bad Slot Value: %s", c->PrintForm()));
            PushBack(c);
            // "=(call)" binds the field to a fresh generated variable with a plain equality test.
            // It then adds an eq* test of that variable against the call's result. A preceding "~"
            // applies only to the eq* test.
            const std::string var = RuleEngine->GenSym("_eq_");
            variables.try_emplace(var, TIEType::dtVariable);
            IIEValue varValue(new TIEValue(var, TIEType::dtVariable));
            add(varValue, TSlotTestType::sttEquals, conjunction);
            IFunCall eq(new TFunctionCall(&RuleEngine->Reasoner(), "eq*"));
            eq->AddArgument(IIEValue(new TIEValue(var, TIEType::dtVariable)));
            eq->AddArgument(IIEValue(new TIEValue(ParseFunCall())));
            add(IIEValue(new TIEValue(eq)), type, true);
        } else if (t->DataType() == tkWord || t->DataType() == tkString || t->DataType() == tkInteger ||
                   t->DataType() == tkFloat) {
            add(TokenValue(t), type, conjunction);
        } else {
            RaiseParseError(ctx, Format("Bad Slot Value: %s", t->PrintForm()));
        }
        fields = std::max(fields, field + 1);
        t = Next();
        // "&" and "|" set how the next term joins. Any other token starts the next field of a
        // multislot and is itself that field's first term, which is why continue skips the read.
        // For example, (foo a b&c) puts a in field 0 and b and c in field 1.
        if (t->IsChar('&')) {
            conjunction = true;
        } else if (t->IsChar('|')) {
            conjunction = false;
        } else if (t->IsChar(')')) {
            break;
        } else {
            if (!multislot) RaiseParseError(ctx, Format("Slot \"%s\" is not a multislot", slot));
            ++field;
            conjunction = true;
            continue;
        }
        t = Next();
    }
    if (multislot) pattern.SetMultislotLength(pattern.IndexOfSlot(slot), fields);
}

// actions := call*
void TIEClipsParser::ParseRuleActions(TRule& rule) {
    for (;;) {
        // The token is only peeked at. Reading stops at the first token that is not "(", normally
        // the rule's closing ")", which stays for ParseRule.
        IStreamToken t = Next();
        PushBack(t);
        if (!t->IsChar('(')) return;
        rule.AddAction(ParseFunCall());
    }
}

// ---------------------------------------------------------------- printers

std::string TIEClipsParser::PrintSlotTests(const TIEPattern& p, int s) const {
    const auto& tests = p.SlotTests(s);
    // A slot with no tests prints as a fresh generated variable. The multislot prefix is chosen
    // when the template's first slot is a multislot, and without a rule engine the bare prefix is
    // used.
    if (tests.empty()) {
        const bool multi = p.FactTemplate() && p.FactTemplate()->SlotCount() > 0 &&
                           p.FactTemplate()->Slot(0)->IsMultislot();
        const std::string prefix = multi ? "$?__var" : "?__var";
        return RuleEngine ? RuleEngine->GenSym(prefix) : prefix;
    }
    const bool isTest = p.Name() == kTestPatternName;
    std::string out;
    for (size_t i = 0; i < tests.size(); ++i) {
        const TIEPatternMatchTest& t = *tests[i];
        // Tests on the same field are joined with "&", and a new field starts after a space.
        if (i > 0) out += t.MultiSlotSubIndex() == tests[i - 1]->MultiSlotSubIndex() ? "&" : " ";
        if (t.SlotTestType() == TSlotTestType::sttNotEquals) out += "~";
        if (!t.SlotValue()) continue;
        // Function-call constraints get the ":" prefix, except inside a test pattern, which prints
        // its call as it is.
        if (t.IsFunCall() && !isTest) out += ":" + t.SlotValue()->PrintForm();
        else out += t.SlotValue()->PrintForm();
    }
    return out;
}

std::string TIEClipsParser::PrintPattern(const TIEPattern& p) const {
    if (!p.FactTemplate()) throw EIEException("Fact Template is missing");
    std::string s = CommentLines(p.Comment());
    s += "(" + p.Name() + " ";
    if (p.FactTemplate()->IsImplied()) {
        const int i = p.IndexOfSlot(kImpliedSlotName);
        if (i >= 0) s += PrintSlotTests(p, i);
    } else {
        // Slots with no tests are left out, and each printed group is followed by a space.
        for (int i = 0; i < p.SlotCount(); ++i)
            if (!p.SlotTests(i).empty()) s += "(" + p.SlotName(i) + " " + PrintSlotTests(p, i) + ") ";
    }
    s += ")";
    // The wrappers go on from the inside out: unique, explicit, then not or exists. A count of 3
    // prints (not (exists ...)), reversing ParsePattern's sums.
    if (p.Unique()) s = "(unique " + s + ")";
    if (p.Explicit()) s = "(explicit " + s + ")";
    const int n = p.NegatedCount();
    if (n == 1) s = "(not " + s + ")";
    else if (n >= 2) {
        s = "(exists " + s + ")";
        for (int i = 0; i < n - 2; ++i) s = "(not " + s + ")";
    }
    if (!p.BoundName().empty()) s = "?" + p.BoundName() + " <- " + s;
    return s;
}

std::string TIEClipsParser::PrintRuleLHS(const TRule& rule) const {
    std::string s;
    bool afterNeed = false;
    bool first = true;
    for (const auto& p : rule.Patterns()) {
        // The pattern that follows one with a need name is not printed.
        if (afterNeed) {
            afterNeed = false;
            continue;
        }
        afterNeed = IsNeedName(p->Name());
        if (!first) s += "\r\n";
        first = false;
        s += "    " + Indent(PrintPattern(*p));
    }
    return s;
}

std::string TIEClipsParser::PrintRuleRHS(const TRule& rule) const {
    std::string s;
    for (const IFunCall& a : rule.Actions()) s += "    " + Indent(a->PrintForm()) + "\r\n";
    return s;
}

std::string TIEClipsParser::PrintRule(const TRule& rule) const {
    std::string s = "(defrule " + rule.RuleName();
    if (!rule.Comment().empty()) s += "\r\n    \"" + rule.Comment() + "\"";
    s += "\r\n";
    // The declare block appears only when some property differs from its default: salience 0,
    // enabled, not one-shot.
    if (rule.Salience() != 0 || rule.OneShot() || !rule.Enabled()) {
        s += "    (declare";
        if (rule.Salience() != 0) s += " (salience " + std::to_string(rule.Salience()) + ")";
        if (!rule.Enabled()) s += " (enabled FALSE)";
        if (rule.OneShot()) s += " (oneshot TRUE)";
        s += ")\r\n";
    }
    s += PrintRuleLHS(rule);
    s += "\r\n    =>\r\n";
    s += PrintRuleRHS(rule);
    s += ")";
    return s;
}

}  // namespace ie
