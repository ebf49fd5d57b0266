/*
 * Implements the tests a rule pattern holds and the pattern itself. A match test evaluates a
 * stored value in a context and passes on its truth. A join test compares a slot of a token's
 * newest fact with a slot of an earlier fact of that token. A pattern keeps all match tests in one
 * vector ordered by slot, plus an entry list sorted by slot position; each entry names its stretch
 * [First, First + Count) of that vector. Entry, AddTest and ClearSlotTests shift the First of
 * later entries so the stretches stay contiguous. Flag changes go through Changed, which fires
 * OnChange only outside BeginUpdate/EndUpdate.
 */
#include "core/Pattern.h"

#include <typeinfo>

#include "core/Context.h"
#include "core/rete/Token.h"
#include "core/FactOwner.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

namespace {
// The name and text accessors return this by reference when nothing is held, so it needs a
// lifetime that outlasts every call; a function-local static gives it one.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// Only two values exist, so anything other than sttEquals prints as "sttNotEquals".
const char* SlotTestTypeName(TSlotTestType t) {
    return t == TSlotTestType::sttEquals ? "sttEquals" : "sttNotEquals";
}

const char* TemplateSlotTypeName(TTemplateSlotType t) {
    return t == TTemplateSlotType::tstSlot ? "tstSlot" : "tstMultiSlot";
}

// ---------------------------------------------------------------- TIESlotTest

bool TIESlotTest::Equals(const TIESlotTest& other) const {
    // typeid compares dynamic types, so a match test never equals a join test even with the same
    // test type; subclasses rely on this check before they downcast.
    return typeid(*this) == typeid(other) && fSlotTestType == other.fSlotTestType;
}

std::string TIESlotTest::PrintForm() const { return fSlotTestType == TSlotTestType::sttEquals ? "=" : "<>"; }

// ---------------------------------------------------------------- TIEPatternMatchTest

TIEPatternMatchTest::TIEPatternMatchTest(const IIEValue& value, int32_t subIndex, bool conjunction,
                                         TSlotTestType type)
    : TIESlotTest(type), fSubIndex(subIndex), fConjunction(conjunction), fSlotValue(CopyStoredValue(value)) {}

// fSlotName is set only when a pattern files the test in AddTest; before that the empty text is
// returned.
const std::string& TIEPatternMatchTest::SlotName() const noexcept {
    return fSlotName ? fSlotName->Text() : EmptyText();
}

// The copy gets the slot name but no owning pattern; AddTest sets both when the copy is filed.
std::unique_ptr<TIESlotTest> TIEPatternMatchTest::Clone() const {
    auto copy = std::make_unique<TIEPatternMatchTest>(fSlotValue, fSubIndex, fConjunction, SlotTestType());
    copy->fSlotName = fSlotName;
    return copy;
}

bool TIEPatternMatchTest::Equals(const TIESlotTest& other) const {
    if (!TIESlotTest::Equals(other)) return false;
    // The base check has already confirmed the same dynamic type, so the downcast holds.
    const auto& o = static_cast<const TIEPatternMatchTest&>(other);
    if (fSubIndex != o.fSubIndex || fConjunction != o.fConjunction) return false;
    // The same handle, including both null, counts as equal without comparing the values.
    if (fSlotValue == o.fSlotValue) return true;
    return fSlotValue && o.fSlotValue && fSlotValue->Equals(o.fSlotValue.Get());
}

bool TIEPatternMatchTest::Evaluate(TIEContext* context) {
    // A test with no value passes when it is sttEquals and fails when it is sttNotEquals.
    if (!fSlotValue) return SlotTestType() == TSlotTestType::sttEquals;
    IIEValue r = fSlotValue->Evaluate(context);
    // Only a result equal to FALSE counts as false, and a null result counts as true. So an
    // sttNotEquals test whose call evaluates to FALSE passes.
    const bool isFalse = r && r->Equals(FalseValue().Get());
    return SlotTestType() == TSlotTestType::sttEquals ? !isFalse : isFalse;
}

std::string TIEPatternMatchTest::PrintForm() const {
    // Gives, for example, "<> SubIdx: 2 Slot: " followed by the value's print form; a test with no
    // value ends after the sub index.
    std::string s = TIESlotTest::PrintForm() + " SubIdx: " + std::to_string(fSubIndex);
    if (fSlotValue) s += " Slot: " + fSlotValue->PrintForm();
    return s;
}

// ---------------------------------------------------------------- TIEJoinTest

TIEJoinTest::TIEJoinTest(TSlotTestType type, int32_t tokenIndex, const std::string& leftSlot, int32_t leftSubIndex,
                         const std::string& rightSlot, int32_t rightSubIndex)
    : TIESlotTest(type),
      fRightSubIndex(rightSubIndex),
      fRight(rightSlot),
      fLeft(leftSlot),
      fTokenIndex(tokenIndex),
      fLeftSubIndex(leftSubIndex),
      fJoinTestType(leftSubIndex == -1 && rightSubIndex == -1 ? TJoinTestType::tstSlot
                                                              : TJoinTestType::tstMultiSlot) {}

// With no earlier fact there is nothing to compare, so the test passes whatever its type. A
// missing newest fact leaves a null and compares null with the left value.
bool TIEJoinTest::Test(const TFact* newest, const TFact* earlier) const {
    if (!earlier) return true;
    const TIEValue* a = newest ? fRight.Read(*newest) : nullptr;
    const TIEValue* b = fLeft.Read(*earlier);
    // Multislot tests narrow both sides to their elements. A sub index of -1 keeps the whole
    // value, and an index past the list end gives null.
    if (fJoinTestType == TJoinTestType::tstMultiSlot) {
        a = JoinTestElement(a, fRightSubIndex);
        b = JoinTestElement(b, fLeftSubIndex);
    }
    const bool equal = SameValueFast(a, b);
    // For example, an sttNotEquals test passes only when the two values differ.
    return SlotTestType() == TSlotTestType::sttEquals ? equal : !equal;
}

bool TIEJoinTest::Evaluate(TIEContext* context) {
    // dynamic_cast gives null when the context's fact is not a TFact.
    const TFact* newest = context ? dynamic_cast<const TFact*>(context->Fact()) : nullptr;
    const IReteToken* token = context ? context->Token() : nullptr;
    const TFact* earlier = nullptr;
    // A token index outside the token's fact count leaves earlier null, so Test passes.
    if (token && fTokenIndex >= 0 && fTokenIndex < token->FactCount())
        earlier = dynamic_cast<const TFact*>(token->FactAt(fTokenIndex));
    return Test(newest, earlier);
}

std::unique_ptr<TIESlotTest> TIEJoinTest::Clone() const {
    auto copy = std::make_unique<TIEJoinTest>(SlotTestType(), fTokenIndex, fLeft.Name(), fLeftSubIndex,
                                              fRight.Name(), fRightSubIndex);
    // The constructor derives the type from the sub indexes, but SetJoinTestType may have changed
    // it since, so it is copied separately.
    copy->fJoinTestType = fJoinTestType;
    return copy;
}

bool TIEJoinTest::Equals(const TIESlotTest& other) const {
    if (!TIESlotTest::Equals(other)) return false;
    const auto& o = static_cast<const TIEJoinTest&>(other);
    return fRightSubIndex == o.fRightSubIndex && fRight.Name() == o.fRight.Name() && fLeft.Name() == o.fLeft.Name() &&
           fTokenIndex == o.fTokenIndex && fLeftSubIndex == o.fLeftSubIndex && fJoinTestType == o.fJoinTestType;
}

std::string TIEJoinTest::PrintForm() const {
    // TemplateSlotTypeName gives "tstSlot" or "tstMultiSlot". The sub indexes are printed only for
    // multislot tests.
    std::string s = TIESlotTest::PrintForm() + " " + TemplateSlotTypeName(fJoinTestType) +
                    " TokenIdx: " + std::to_string(fTokenIndex);
    if (fJoinTestType == TJoinTestType::tstMultiSlot)
        s += " Left: " + fLeft.Name() + " " + std::to_string(fLeftSubIndex) + " Right: " + fRight.Name() + " " +
             std::to_string(fRightSubIndex);
    else
        s += " Left: " + fLeft.Name() + " Right: " + fRight.Name();
    return s;
}

// ---------------------------------------------------------------- TIEPattern

TIEPattern::TIEPattern(TRule* rule, IFactTemplate tpl, int32_t negatedCount)
    : fTemplate(std::move(tpl)), fRule(rule), fNegatedCount(negatedCount) {
    // Without a template the pattern has no name and no layout. SlotCount is then 0, so every slot
    // position raises std::out_of_range.
    if (fTemplate) {
        fName = SharedName(fTemplate->Name());
        // SlotName and IndexOfSlot read this layout, not the template.
        fLayout = fTemplate->LayoutRef();
    }
}

void TIEPattern::SlotOutOfRange() { throw std::out_of_range("pattern slot position"); }

// Entries are sorted by Index. The scan stops at the first entry at or past slotIndex and returns
// it when it matches; otherwise it inserts a new entry there, keeping the order. Example: with
// entries {1: First 0, Count 2} and {4: First 2, Count 1}, Entry(3) inserts {3: First 2, Count 0}
// before slot 4.
TIEPattern::TSlotEntry& TIEPattern::Entry(int slotIndex) {
    CheckSlot(slotIndex);
    auto it = fSlots.begin();
    while (it != fSlots.end() && it->Index < slotIndex) ++it;
    if (it != fSlots.end() && it->Index == slotIndex) return *it;
    TSlotEntry e;
    e.Index = slotIndex;
    // The new slot's tests start where those of the next slot do.
    e.First = it != fSlots.end() ? it->First : uint32_t(fTests.size());
    // Inserting into the vector invalidates references to other entries that callers may hold.
    return *fSlots.insert(it, e);
}

const std::string& TIEPattern::SlotName(int slotIndex) const {
    CheckSlot(slotIndex);
    return fLayout->NameValue(slotIndex)->Text();
}

// Creates an entry if the slot has none, so the span may be empty. The span points into fTests and
// goes stale once that vector changes.
TIEPattern::TMutableSlotTests TIEPattern::MutableSlotTests(int slotIndex) {
    const TSlotEntry& e = Entry(slotIndex);
    return TMutableSlotTests(fTests.data() + e.First, e.Count);
}

// Entries before slotIndex are skipped, and the first entry at or past it ends the loop. When that
// entry belongs to another slot, nothing is removed. The cleared entry stays with Count 0 and
// keeps its Length. Example: clearing slot 1's two tests moves slot 4's First from 2 to 0.
void TIEPattern::ClearSlotTests(int slotIndex) {
    CheckSlot(slotIndex);
    for (TSlotEntry& e : fSlots) {
        if (e.Index < slotIndex) continue;
        if (e.Index == slotIndex) {
            const auto from = fTests.begin() + long(e.First);
            fTests.erase(from, from + long(e.Count));
            const uint32_t n = e.Count;
            e.Count = 0;
            for (TSlotEntry& later : fSlots)
                if (later.Index > slotIndex) later.First -= n;
        }
        return;
    }
}

TIEPattern::TTexts& TIEPattern::Texts() {
    // Texts are allocated on first write only.
    if (!fTexts) fTexts = std::make_unique<TTexts>();
    return *fTexts;
}

const TIEName& TIEPattern::Name() const noexcept { return fName ? fName->Text() : EmptyText(); }

const TIEName& TIEPattern::BoundName() const noexcept { return fTexts ? fTexts->BoundName : EmptyText(); }


const std::string& TIEPattern::Comment() const noexcept { return fTexts ? fTexts->Comment : EmptyText(); }

void TIEPattern::SetComment(const std::string& c) {
    // An empty comment on a pattern with no texts allocates nothing.
    if (c.empty() && !fTexts) return;
    Texts().Comment = c;
}

void TIEPattern::Changed() {
    // Nothing is reported inside an update nest.
    if (fUpdateCount == 0 && OnChange) OnChange(this);
}

void TIEPattern::EndUpdate() {
    // EndUpdate calls Changed once when the count returns to zero, even if nothing changed. An
    // EndUpdate without a matching BeginUpdate does nothing.
    if (fUpdateCount > 0 && --fUpdateCount == 0) Changed();
}

void TIEPattern::SetExplicit(bool v) {
    fExplicit = v;
    Changed();
}

void TIEPattern::SetNegatedCount(int32_t n) {
    fNegatedCount = n;
    Changed();
}

void TIEPattern::SetBoundName(const TIEName& name) {
    // IsNegated looks at the parity of the count, so a pattern with a negated count of 2 may be
    // bound.
    if (!name.empty() && IsNegated()) throw EIEException("Cannot bind a negated pattern to a variable");
    // Clearing with an empty name allocates nothing when there are no texts; Changed runs either
    // way.
    if (!name.empty() || fTexts) Texts().BoundName = name;
    Changed();
}

// Searches the layout by name and returns the slot's position whether or not the pattern has an
// entry for it; -1 means the layout has no slot of that name.
int TIEPattern::IndexOfSlot(const TIEName& name) const {
    for (int i = 0; i < SlotCount(); ++i)
        if (fLayout->NameValue(i)->Text() == name) return i;
    return -1;
}

TIEPatternMatchTest& TIEPattern::AddTest(const TIEName& slotName, std::unique_ptr<TIEPatternMatchTest> test) {
    const int i = IndexOfSlot(slotName);
    if (i < 0) throw EIEException(Format("No such slot name: \"%s\"", slotName));
    TSlotEntry& e = Entry(i);
    // Owner and slot name are set before the test moves into the vector.
    test->fPattern = this;
    test->fSlotName = fLayout->NameValue(i);
    // The reference is taken before the unique_ptr is moved; the test object itself does not move.
    TIEPatternMatchTest& added = *test;
    // The new test goes after the slot's existing tests, keeping the order they were added in.
    const uint32_t at = e.First + e.Count;
    fTests.insert(fTests.begin() + long(at), std::move(test));
    ++e.Count;
    // Every later slot's stretch moves up by one position.
    for (TSlotEntry& later : fSlots)
        if (later.Index > i) ++later.First;
    return added;
}

void TIEPattern::SetMultislotLength(int slotIndex, int32_t length) {
    CheckSlot(slotIndex);
    // A negative length on a slot with no entry already reads as -1, so no entry is created just
    // to record it.
    if (length < 0 && !FindEntry(slotIndex)) return;
    Entry(slotIndex).Length = length;
}

int TIEPattern::TestCount() const {
    return int(fTests.size());
}

std::unique_ptr<TIEPattern> TIEPattern::CloneFor(IFactOwner* engine, TRule* rule) const {
    IFactTemplate tpl = fTemplate;
    // The template is kept when no engine is given or when it already belongs to that engine.
    if (engine && fTemplate && fTemplate->Owner() != engine) {
        tpl = engine->FindTemplate(fTemplate->Name());
        if (!tpl) {
            tpl = IFactTemplate(new TFactTemplate(engine, fTemplate->Name()));
            tpl->Assign(*fTemplate);
            engine->AddTemplate(tpl);
        }
    }
    auto copy = std::make_unique<TIEPattern>(rule, tpl, fNegatedCount);
    copy->fUnique = fUnique;
    copy->fExplicit = fExplicit;
    if (fTexts) copy->fTexts = std::make_unique<TTexts>(*fTexts);
    // The name is copied after construction, so a renamed pattern keeps its own name and not its
    // template's.
    copy->fName = fName;
    for (const TSlotEntry& e : fSlots) {
        // Slot names are read from this pattern's layout and looked up in the copy's layout; slots
        // the target template lacks are dropped with their tests and length.
        const std::string& name = SlotName(e.Index);
        const int j = copy->IndexOfSlot(name);
        if (j < 0) continue;
        copy->SetMultislotLength(j, e.Length);
        for (const auto& t : SlotTests(e.Index)) {
            // Clone returns the base type, but a pattern files only match tests, so the result is
            // cast back; AddTest then points it at the copy.
            std::unique_ptr<TIESlotTest> c = t->Clone();
            copy->AddTest(name,
                          std::unique_ptr<TIEPatternMatchTest>(static_cast<TIEPatternMatchTest*>(c.release())));
        }
    }
    return copy;
}

}  // namespace ie
