// Log nodes and the document family every log target derives from:
// TLogDocument (one target), TLogDocumentA (a target that keeps nodes) and
// TLogDocuments (a composite that fans messages out to its children).
// No failure of a target reaches the caller: targets answer that nothing
// was written instead.
#pragma once

#include <string>
#include <vector>

#include "log/LogClock.h"
#include "log/LogMessage.h"
#include "values/Counted.h"

namespace ie {

class TLogDocument;

// One entry of a node tree (a message that later messages can hang under).
class TLogNode : public TCounted {
public:
    // The six state codes; a node starts in the first.
    static constexpr int kStates[] = {0, 16, 32, 1, 2, 4};

    explicit TLogNode(TLogDocument* document = nullptr) : fDocument(document) {}

    const TLogTime& CreationTime() const { return fCreationTime; }
    void SetCreationTime(const TLogTime& t) { fCreationTime = t; }
    int NodeID() const { return fNodeID; }
    void SetNodeID(int id) { fNodeID = id; }
    const std::string& Text() const { return fText; }
    void SetText(std::string text) { fText = std::move(text); }
    TLogTypeMessage Type() const { return fType; }
    void SetType(TLogTypeMessage t) { fType = t; }
    TLogGroupMessage Group() const { return fGroup; }
    void SetGroup(TLogGroupMessage g) { fGroup = g; }
    // Group and type by their external codes; an unknown code is ignored.
    int GroupCode() const { return LogGroupCode(fGroup); }
    void SetGroupCode(int code) { LogGroupFromCode(code, fGroup); }
    int TypeCode() const { return LogTypeCode(fType); }
    void SetTypeCode(int code) { LogTypeFromCode(code, fType); }
    TLogDocument* Document() const { return fDocument; }
    void SetDocument(TLogDocument* d) { fDocument = d; }
    int ParentNodeID() const { return fParentNodeID; }
    void SetParentNodeID(int id) { fParentNodeID = id; }
    int State() const { return fState; }
    void SetState(int state);  // one of kStates; others are ignored

    // For a node: sends "###<NewNode ParentNodeID=id>text</NewNode>" to its
    // document (the text formatted with the arguments). A negative answer
    // means not written.
    virtual int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                           const std::string& text);

private:
    TLogTime fCreationTime;
    int fNodeID = 0;
    std::string fText;
    TLogTypeMessage fType = TLogTypeMessage::ltNone;
    TLogGroupMessage fGroup = TLogGroupMessage::lgNone;
    TLogDocument* fDocument;  // not owned
    int fParentNodeID = 0;
    int fState = 0;
};

using ILogNode = TRef<TLogNode>;

// The base of every log target.
class TLogDocument : public TLogNode {
public:
    TLogDocument() = default;

    // Called by the base AddToLog.
    TAddToLog OnAddToLog;

    // Base: the OnAddToLog handler's answer, false without one.
    virtual bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args, const std::string& text);
    // Writes one message; a negative answer means not written. Base: -1.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override;
    // Two integers kept by the document; the composite passes them on.
    virtual void SetParams(int first, int second);
    int FirstParam() const { return fFirstParam; }
    int SecondParam() const { return fSecondParam; }
    virtual bool Open() { return true; }
    virtual bool Close() { return true; }
    virtual bool Hide() { return true; }
    // None unless the document keeps nodes.
    virtual ILogNode FindNode(int id) { return nullptr; }
    // Called once after the target is created.
    virtual bool AfterCreate() { return true; }
    // Adds a node (identifier 0: the next one); none unless the document
    // keeps nodes.
    virtual ILogNode AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) {
        return nullptr;
    }
    virtual void Show() {}

    // The clock of time stamps (the local time unless set).
    const TLogClock& Clock() const { return fClock; }
    virtual void SetClock(TLogClock clock) { fClock = std::move(clock); }
    TLogTime Now() const { return fClock ? fClock() : LogNow(); }

private:
    int fFirstParam = 0;
    int fSecondParam = 0;
    TLogClock fClock;
};

using ILogDocument = TRef<TLogDocument>;

// A target that keeps the nodes added to it.
class TLogDocumentA : public TLogDocument {
public:
    ILogNode FindNode(int id) override;
    // The node's text is the time "dd.mm.yyyy hh:nn:ss", a blank and `text`.
    ILogNode AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) override;
    int NodeCount() const { return int(fNodes.size()); }
    ILogNode NodeAt(int index) const;

protected:
    void ClearNodes() { fNodes.clear(); }

private:
    std::vector<ILogNode> fNodes;
};

// A composite: every message, node and request goes to each child in turn;
// a child that fails is passed over.
class TLogDocuments : public TLogDocumentA {
public:
    void Add(const ILogDocument& child);
    int ChildCount() const { return int(fChildren.size()); }
    ILogDocument ChildAt(int index) const;

    // True when AddMessage wrote somewhere.
    bool AddToLog(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args, const std::string& text) override;
    // The last non-negative child answer, else -1.
    int AddMessage(TLogGroupMessage group, TLogTypeMessage type, const TLogArgs& args,
                   const std::string& text) override;
    void SetParams(int first, int second) override;
    // Itself, then every child; true when all answered true.
    bool Open() override;
    bool Close() override;
    bool Hide() override;
    // Its own node, then (type, text, id, parent) to every child.
    ILogNode AddNode(TLogTypeMessage type, const std::string& text, int id, int parentId) override;
    void Show() override;
    // Its own clock and every child's.
    void SetClock(TLogClock clock) override;

private:
    std::vector<ILogDocument> fChildren;
};

}  // namespace ie
