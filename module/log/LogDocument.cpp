// Log nodes, the base target, node-keeping targets and the composite.
#include "log/LogDocument.h"

#include <algorithm>

namespace ie {

namespace {

// Runs one child's step; a child that raises counts as failed.
template <class F, class R>
R Guarded(F f, R failed) {
    // Any exception, including one not derived from std::exception, turns into the `failed` value.
    try {
        return f();
    } catch (...) {
        return failed;
    }
}

}  // namespace

// --- node

void TLogNode::SetState(int state) {
    // A code outside kStates leaves the state unchanged; for example, 8 is ignored.
    if (std::find(std::begin(kStates), std::end(kStates), state) != std::end(kStates)) fState = state;
}

int TLogNode::AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                         const std::string& text) {
    // A node with no document has nowhere to write and answers -1.
    if (!fDocument) return -1;
    // The text is formatted with the arguments here, so the document receives the finished line
    // with an empty argument list. For node 5 and text "x" this gives "###<NewNode
    // ParentNodeID=5>x</NewNode>".
    const std::string line = Format("###<NewNode ParentNodeID=%d>%s</NewNode>", fNodeID, FormatLogText(text, args));
    return Guarded([&] { return fDocument->AddMessage(group, type, {}, line); }, -1);
}

// --- single target

bool TLogDocument::AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                            const std::string& text) {
    if (!OnAddToLog) return false;
    // The handler takes the text before the arguments, the reverse of this method's order.
    return Guarded([&] { return OnAddToLog(group, type, text, args); }, false);
}

// The base target writes nothing.
int TLogDocument::AddMessage(TLogGroupMessage, TLogTypeMessage, const TLogArgs&, const std::string&) { return -1; }

void TLogDocument::SetParams(int first, int second) {
    fFirstParam = first;
    fSecondParam = second;
}

// --- node list

ILogNode TLogDocumentA::FindNode(int id) {
    // This returns the first node with the identifier; AddNode does not prevent duplicates.
    for (const ILogNode& n : fNodes)
        if (n->NodeID() == id) return n;
    return nullptr;
}

ILogNode TLogDocumentA::NodeAt(int index) const {
    // An index out of range gives a null node rather than failing.
    if (index < 0 || index >= NodeCount()) return nullptr;
    return fNodes[size_t(index)];
}

ILogNode TLogDocumentA::AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) {
    // The time is read once, so the creation time and the stamp in the text agree.
    const TLogTime now = Now();
    ILogNode node = MakeRef<TLogNode>(this);
    node->SetCreationTime(now);
    // Identifier 0 takes the count plus one; with two nodes listed the new one gets 3. This can
    // equal an identifier that was given explicitly earlier.
    node->SetNodeID(id == 0 ? NodeCount() + 1 : id);
    node->SetText(NodeTimeStamp(now) + " " + text);
    node->SetType(type);
    node->SetParentNodeID(parentId);
    fNodes.push_back(node);
    return node;
}

// --- composite

void TLogDocuments::Add(const ILogDocument& child) {
    if (!child) return;
    // Links the child back to this composite as its document.
    child->SetDocument(this);
    fChildren.push_back(child);
}

ILogDocument TLogDocuments::ChildAt(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return fChildren[size_t(index)];
}

bool TLogDocuments::AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                             const std::string& text) {
    // True when at least one child answered with a non-negative value.
    return AddMessage(group, type, args, text) >= 0;
}

int TLogDocuments::AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                              const std::string& text) {
    int answer = -1;
    for (const ILogDocument& c : fChildren) {
        const int r = Guarded([&] { return c->AddMessage(group, type, args, text); }, -1);
        // The last non-negative answer wins; children answering 1, -1 and 0 give 0.
        if (r >= 0) answer = r;
    }
    return answer;
}

void TLogDocuments::SetParams(int first, int second) {
    TLogDocumentA::SetParams(first, second);
    // Guarded needs a result value, so the void call is wrapped in a lambda that returns 0.
    for (const ILogDocument& c : fChildren) Guarded([&] { c->SetParams(first, second); return 0; }, 0);
}

bool TLogDocuments::Open() {
    bool ok = TLogDocumentA::Open();
    // The child's call comes first in the && so that an earlier false never short-circuits the
    // remaining children.
    for (const ILogDocument& c : fChildren) ok = Guarded([&] { return c->Open(); }, false) && ok;
    return ok;
}

bool TLogDocuments::Close() {
    bool ok = TLogDocumentA::Close();
    for (const ILogDocument& c : fChildren) ok = Guarded([&] { return c->Close(); }, false) && ok;
    return ok;
}

bool TLogDocuments::Hide() {
    // Unlike Open and Close, the base's own Hide is not called.
    bool ok = true;
    for (const ILogDocument& c : fChildren) ok = Guarded([&] { return c->Hide(); }, false) && ok;
    return ok;
}

void TLogDocuments::Show() {
    for (const ILogDocument& c : fChildren) Guarded([&] { c->Show(); return 0; }, 0);
}

void TLogDocuments::SetClock(TLogClock clock) {
    // Children get copies before the clock is moved into the composite; reversing the order would
    // hand them an emptied function.
    for (const ILogDocument& c : fChildren) c->SetClock(clock);
    TLogDocumentA::SetClock(std::move(clock));
}

ILogNode TLogDocuments::AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) {
    // The own node is made first. Each child gets the original id, so with id 0 every child
    // numbers the node by its own count, and the children's nodes are discarded.
    ILogNode own = TLogDocumentA::AddNode(type, text, id, parentId);
    for (const ILogDocument& c : fChildren)
        Guarded([&] { return c->AddNode(type, text, id, parentId); }, ILogNode());
    return own;
}

}  // namespace ie
