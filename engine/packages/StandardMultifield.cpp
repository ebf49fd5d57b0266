// Multifield functions. Positions are 0-based; a position outside a list
// raises the list's "List index out of bounds (%d)". Items taken from a list
// are evaluated in the context before use, and items placed into a new list
// are clones, so no function changes a multifield it was given.
#include <vector>

#include "core/Context.h"
#include "packages/StandardPackage.h"
#include "values/Exceptions.h"
#include "values/Format.h"
#include "values/ValueVector.h"

namespace ie {

using standard::Arg;
using standard::TextOf;

namespace {

// An item of a list evaluated in the context; an absent item stays absent.
IIEValue Evaluated(const IIEValue& item, TIEContext* context) {
    // Only a present item is evaluated, and an evaluation that yields no value becomes nil, so the
    // result is absent only when the item itself was.
    if (!item) return item;
    IIEValue v = item->Evaluate(context);
    return v ? v : NilValue();
}

// Evaluates the item and clones the result, so a list built from it shares no value with the
// source; an absent item stays absent and is not cloned.
IIEValue Copied(const IIEValue& item, TIEContext* context) {
    IIEValue v = Evaluated(item, context);
    return v ? v->Clone() : v;
}

// A new vector holding evaluated clones of the list's items.
IValueVector CopyOf(const TValueVector& list, TIEContext* context) {
    IValueVector copy(new TValueVector());
    // Reserving the source's count avoids regrowth, since every item, absent ones included, is
    // added once in order.
    copy->Reserve(list.Count());
    for (const IIEValue& item : list) copy->Add(Copied(item, context));
    return copy;
}

// The begin and end positions of delete$, replace$ and subseq$: the end may
// not lie below the begin.
void CheckRange(int32_t start, int32_t end) {
    // Only the order of the two positions is checked here: begin 3 with end 2 raises with both
    // numbers in the message, while begin 2 with end 2 passes as a one-item range.
    if (end < start) throw EIEException(Format("Invalid multifield begin and end parameters: %d, %d", start, end));
}

// Items strictly equal position by position (absent items equal only absent ones).
bool SameItem(const IIEValue& a, const IIEValue& b) {
    // When either side is absent the pointers are compared, so two absent items match and an
    // absent item never matches a present one; otherwise the value's own Equals decides.
    if (!a || !b) return a == b;
    return a->Equals(b.Get());
}

// The text reading of an item for implode$: texts and numbers as read,
// other kinds in their printed form.
std::string ItemText(const IIEValue& v) {
    // An absent item gives empty text, yet implode$ still writes the blank that separates it from
    // its neighbours.
    if (!v) return std::string();
    // Texts and numbers give their reading, as TextOf would read them.
    if (TextKinds.Contains(v->DType()) || NumericKinds.Contains(v->DType())) return v->AsString();
    // Every other kind, multifields among them, is written in its printed form.
    return v->PrintForm();
}

}  // namespace

TCreateMFFunction::TCreateMFFunction() {
    fName = "create$";
    fComment = "Returns a new multifield holding the values of its arguments in order";
    fArgumentString = " <expression>*";
    fMin = 0;
    fMax = kUnbounded;
}

IIEValue TCreateMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    IValueVector list(new TValueVector());
    list->Reserve(call.ArgumentCount());
    // Each argument is evaluated once, in order, and cloned, so the new list never shares a value
    // with its source; an argument that gives no value is stored as nil through Arg.
    for (int i = 0; i < call.ArgumentCount(); ++i) list->Add(Arg(call, i, context)->Clone());
    return MakeList(list);
}

TDeleteMFFunction::TDeleteMFFunction() {
    fName = "delete$";
    fComment = "Returns the multifield without the items from the begin to the end position";
    fArgumentString = " <multifield-expression> <start-integer-expression> <end-integer-expression>";
    fMin = 3;
    fMax = 3;
}

IIEValue TDeleteMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The list argument is evaluated before the two positions, and the range is checked before the
    // list is read.
    const IIEValue listValue = Arg(call, 0, context);
    const int32_t start = Arg(call, 1, context)->AsInteger();
    const int32_t end = Arg(call, 2, context)->AsInteger();
    CheckRange(start, end);
    const IValueVector list = listValue->AsList();
    IValueVector result(new TValueVector());
    // Keeps every item outside begin..end, both ends included, as an evaluated clone; e.g. (a b c
    // d) with 1 and 2 leaves (a d).
    for (int i = 0; i < list->Count(); ++i)
        if (i < start || i > end) result->Add(Copied((*list)[i], context));
    return MakeList(result);
}

TExplodeMFFunction::TExplodeMFFunction() {
    fName = "explode$";
    fComment = "Returns a multifield of the blank-separated words of the string, each a symbol";
    fArgumentString = " <string-expression> ";
    fMin = 1;
    fMax = 1;
}

IIEValue TExplodeMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const std::string text = TextOf(Arg(call, 0, context));
    // Every byte at or below the blank, control characters included, is trimmed from both ends
    // first, so e marks the end of the last word.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    IValueVector list(new TValueVector());
    size_t i = b;
    while (i < e) {
        // Words are split at blanks only; a tab inside the trimmed text stays part of a word.
        size_t j = text.find(' ', i);
        // A blank found at or past e lies in the trimmed tail, so the word ends at e instead.
        if (j == std::string::npos || j > e) j = e;
        // Each word becomes a symbol: "  a  b " trims to "a  b" and gives (a b), and an empty or
        // all-blank text gives an empty multifield.
        list->Add(MakeAtom(text.substr(i, j - i)));
        // The loop below skips a whole run of blanks, so no empty word is ever added.
        i = j;
        while (i < e && text[i] == ' ') ++i;
    }
    return MakeList(list);
}

TFirstMFFunction::TFirstMFFunction() {
    fName = "first$";
    fComment = "Returns the first item of the multifield, or nil when it is empty";
    fArgumentString = " <multifield-expression> ";
    fMin = 1;
    fMax = 1;
}

IIEValue TFirstMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IValueVector list = Arg(call, 0, context)->AsList();
    // An empty list gives nil rather than raising.
    if (list->Count() == 0) return NilValue();
    // The first item is evaluated before it is returned, and an absent one also yields nil.
    IIEValue first = Evaluated((*list)[0], context);
    return first ? first : NilValue();
}

TImplodeMFFunction::TImplodeMFFunction() {
    fName = "implode$";
    fComment = "Returns a string of the items of the multifield separated by single blanks";
    fArgumentString = " <multifield-expression> ";
    fMin = 1;
    fMax = 1;
}

IIEValue TImplodeMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IValueVector list = Arg(call, 0, context)->AsList();
    std::string text;
    for (int i = 0; i < list->Count(); ++i) {
        // A blank goes before every item but the first, so n items give n-1 blanks and an empty
        // list gives the empty string.
        if (i > 0) text += ' ';
        text += ItemText(Evaluated((*list)[i], context));
    }
    return MakeString(std::move(text));
}

TInsertMFFunction::TInsertMFFunction() {
    fName = "insert$";
    fComment = "Returns the multifield with the values inserted at the position, the last argument first";
    fArgumentString = " <multifield-expression> <integer-expression> <expression>*";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TInsertMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The list is copied as evaluated clones before the position is evaluated, so argument 0 is
    // always evaluated first.
    IValueVector result = CopyOf(*Arg(call, 0, context)->AsList(), context);
    const int32_t position = Arg(call, 1, context)->AsInteger();
    // Every value goes in at the same position, pushing the ones before it right: insert$ (a b) 1
    // x y gives (a x b) and then (a y x b).
    for (int i = 2; i < call.ArgumentCount(); ++i) result->Insert(position, Arg(call, i, context)->Clone());
    return MakeList(result);
}

TLengthMFFunction::TLengthMFFunction() {
    fName = "length$";
    fComment = "Returns the number of items of the multifield";
    fArgumentString = " <multifield-expression> ";
    fMin = 1;
    fMax = 1;
}

IIEValue TLengthMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // Counts the items as stored, absent ones included, without evaluating them.
    return MakeInteger(Arg(call, 0, context)->AsList()->Count());
}

TMemberFunction::TMemberFunction() {
    fName = "member";
    fComment = "Returns the position among the following arguments of the first one equal to the first, else FALSE";
    fArgumentString = " <to-find-expression> <expression>+";
    fMin = 2;
    fMax = kUnbounded;
}

IIEValue TMemberFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue wanted = Arg(call, 0, context);
    // Arguments are evaluated one at a time and the search stops at the first match, so later
    // arguments are never evaluated; the result counts from the second argument, e.g. (member b a
    // b) gives 1.
    for (int i = 1; i < call.ArgumentCount(); ++i)
        if (Arg(call, i, context)->Equals(wanted.Get())) return MakeInteger(i - 1);
    return FalseValue();
}

TMemberMFFunction::TMemberMFFunction() {
    fName = "member$";
    fComment = "Returns the position of the first item of the multifield equal to the value, else FALSE";
    fArgumentString = " <expression> <multifield-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TMemberMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue wanted = Arg(call, 0, context);
    const IValueVector list = Arg(call, 1, context)->AsList();
    // Each item is evaluated before the comparison and the first match wins, giving its 0-based
    // position; e.g. b in (a b b) gives 1.
    for (int i = 0; i < list->Count(); ++i)
        if (SameItem(Evaluated((*list)[i], context), wanted)) return MakeInteger(i);
    return FalseValue();
}

TNthMFFunction::TNthMFFunction() {
    fName = "nth$";
    fComment = "Returns the item of the multifield at the position";
    fArgumentString = " <integer-expression> <multifield-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TNthMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const int32_t position = Arg(call, 0, context)->AsInteger();
    const IValueVector list = Arg(call, 1, context)->AsList();
    const IIEValue& item = list->Item(position);
    // An absent item gives nil.
    return item ? item : NilValue();
}

TReplaceMFFunction::TReplaceMFFunction() {
    fName = "replace$";
    fComment = "Returns the multifield with the items from the begin to the end position replaced by the values";
    fArgumentString =
        " <multifield-expression> <start-integer-expression> <end-integer-expression> <expression>*";
    fMin = 3;
    fMax = kUnbounded;
}

IIEValue TReplaceMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue listValue = Arg(call, 0, context);
    const int32_t start = Arg(call, 1, context)->AsInteger();
    const int32_t end = Arg(call, 2, context)->AsInteger();
    // As in delete$, the list is evaluated first and the begin must not lie above the end.
    CheckRange(start, end);
    const IValueVector list = listValue->AsList();
    IValueVector result(new TValueVector());
    // The items kept are the ones delete$ would return for the same positions.
    for (int i = 0; i < list->Count(); ++i)
        if (i < start || i > end) result->Add(Copied((*list)[i], context));
    // The new values then go in at the begin position, each pushing the ones placed before it to
    // the right.
    for (int i = 3; i < call.ArgumentCount(); ++i) result->Insert(start, Arg(call, i, context)->Clone());
    return MakeList(result);
}

TRestMFFunction::TRestMFFunction() {
    fName = "rest$";
    fComment = "Returns the multifield without its first item";
    fArgumentString = " <multifield-expression>";
    fMin = 1;
    fMax = 1;
}

IIEValue TRestMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    // The copy is made first, so removing its first item leaves the caller's multifield unchanged.
    IValueVector result = CopyOf(*Arg(call, 0, context)->AsList(), context);
    result->Delete(0);
    return MakeList(result);
}

TSubSeqMFFunction::TSubSeqMFFunction() {
    fName = "subseq$";
    fComment = "Returns the items of the multifield from the begin to the end position";
    fArgumentString = " <multifield-expression> <start-integer-expression> <end-integer-expression>";
    fMin = 3;
    fMax = 3;
}

IIEValue TSubSeqMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue listValue = Arg(call, 0, context);
    const int32_t start = Arg(call, 1, context)->AsInteger();
    const int32_t end = Arg(call, 2, context)->AsInteger();
    CheckRange(start, end);
    const IValueVector list = listValue->AsList();
    IValueVector result(new TValueVector());
    // The counter is 64-bit so that i <= end still ends when end is the largest 32-bit integer;
    // the result holds end - begin + 1 evaluated clones, e.g. (a b c d) with 1 and 2 gives (b c).
    for (int64_t i = start; i <= end; ++i) result->Add(Copied(list->Item(int(i)), context));
    return MakeList(result);
}

TSubSetpMFFunction::TSubSetpMFFunction() {
    fName = "subsetp";
    fComment = "Returns TRUE if the items of the first argument stand one after another in the multifield";
    fArgumentString = " <expression> <multifield-expression>";
    fMin = 2;
    fMax = 2;
}

IIEValue TSubSetpMFFunction::Execute(TFunctionCall& call, TIEContext* context) {
    const IIEValue firstValue = Arg(call, 0, context);
    const IValueVector second = Arg(call, 1, context)->AsList();
    TValueVector wanted;
    // A multifield first argument is searched for item by item; any other value counts as a
    // one-item run.
    if (firstValue->Is(TIEType::dtList)) {
        for (const IIEValue& item : *firstValue->AsList()) wanted.Add(Evaluated(item, context));
    } else {
        wanted.Add(firstValue);
    }
    std::vector<IIEValue> items;
    items.reserve(size_t(second->Count()));
    // The items of the second list are evaluated once up front, so the scan below compares
    // evaluated values only.
    for (const IIEValue& item : *second) items.push_back(Evaluated(item, context));

    // A contiguous run: the wanted items at i, i+1, ... of the second list.
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        // The first wanted item is matched before the length test; a start too close to the end is
        // then skipped because the run would not fit.
        if (!SameItem(items[size_t(i)], wanted.Item(0))) continue;
        // This bound keeps i + k inside items for every k below the wanted count.
        if (i + wanted.Count() > n) continue;
        bool all = true;
        // E.g. (b c) in (a b c d): i = 1 matches b, 1 + 2 <= 4, and c matches at 2, giving TRUE;
        // (a c) in (a b c) gives FALSE because b breaks the run.
        for (int k = 1; k < wanted.Count() && all; ++k) all = SameItem(items[size_t(i + k)], wanted[k]);
        if (all) return TrueValue();
    }
    return FalseValue();
}

}  // namespace ie
