// Directed (or undirected) graph of nodes joined by edges; nodes keep their
// creation order. Used to order templates and defined types by inheritance
// and as the base of the Rete network. Failures raise EGraphException.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collections/Object.h"
#include "collections/StringList.h"

namespace ie {

class TGCustomGraph;
class TGGraphNode;

// An edge from one node to another; owned by its FromNode.
class TGGraphEdge : public TObject {
public:
    // Fails with "Edge must be created with two valid nodes".
    TGGraphEdge(TGGraphNode* from, TGGraphNode* to);
    std::string ClassName() const override { return "TGGraphEdge"; }
    TGGraphNode* FromNode() const noexcept { return fFrom; }
    TGGraphNode* ToNode() const noexcept { return fTo; }

private:
    TGGraphNode* fFrom;
    TGGraphNode* fTo;
};

class TGGraphNode : public TObject {
public:
    TGGraphNode() = default;
    TGGraphNode(const TGGraphNode&) = delete;
    TGGraphNode& operator=(const TGGraphNode&) = delete;
    ~TGGraphNode() override;
    std::string ClassName() const override { return "TGGraphNode"; }

    const std::string& Caption() const noexcept { return fCaption; }
    // Fires the graph's OnNodeCaptionChange.
    void SetCaption(std::string caption);
    bool Visited = false;
    int WorkTag = 0;  // scratch field of the graph algorithms
    TGCustomGraph* Graph() const noexcept { return fGraph; }

    // Creates an edge (of the class CreateEdge chooses) from this node to
    // `node`. Fails with "Node \"%s\" is unconnected to any graph" when this
    // node belongs to no graph.
    TGGraphEdge* ConnectTo(TGGraphNode* node);
    // Outgoing edges in creation order.
    const std::vector<TGGraphEdge*>& Edges() const noexcept { return fEdges; }
    const std::vector<TGGraphEdge*>& InEdges() const noexcept { return fInEdges; }
    // Number of incoming edges (self-loops included).
    int InDegree() const noexcept { return int(fInEdges.size()); }
    int OutDegree() const noexcept { return int(fEdges.size()); }
    // Tells the graph that the node changed (OnNodeChange).
    void Changed();

protected:
    // The edge class of this node's outgoing edges.
    virtual TGGraphEdge* CreateEdge(TGGraphNode* to) { return new TGGraphEdge(this, to); }

private:
    friend class TGCustomGraph;
    std::string fCaption;
    TGCustomGraph* fGraph = nullptr;
    std::vector<TGGraphEdge*> fEdges;    // owned
    std::vector<TGGraphEdge*> fInEdges;  // owned by their FromNode
};

class TGCustomGraph : public TObject {
public:
    using TNodeEvent = std::function<void(TObject* sender, TGGraphNode* node)>;
    using TNodeFactory = std::function<TGGraphNode*()>;

    explicit TGCustomGraph(bool directed = true) : fDirected(directed) {}
    TGCustomGraph(const TGCustomGraph&) = delete;
    TGCustomGraph& operator=(const TGCustomGraph&) = delete;
    ~TGCustomGraph() override;
    std::string ClassName() const override { return "TGCustomGraph"; }

    TNodeEvent OnAddNode;
    TNodeEvent OnRemoveNode;
    TNotifyEvent OnChange;
    TNodeEvent OnNodeCaptionChange;
    TNodeEvent OnNodeChange;

    bool Directed() const noexcept { return fDirected; }
    void SetDirected(bool directed) {
        fDirected = directed;
        Structural();
    }
    int NodeCount() const noexcept { return int(fNodes.size()); }
    // "List index out of bounds (%d)" outside 0 .. NodeCount-1.
    TGGraphNode* Nodes(int index) const;

    // Which class AddNode creates (the default creates TGGraphNode).
    void SetNodeFactory(TNodeFactory factory) { fNodeFactory = std::move(factory); }
    // Creates a node, gives it the caption and adds it.
    TGGraphNode* AddNode(const std::string& caption);
    // Adds a node created elsewhere; the graph owns it from now on. Its
    // caption defaults to its class name and a running number.
    TGGraphNode* InsertNode(TGGraphNode* node);
    // First node with exactly this caption, in creation order; nullptr when none.
    TGGraphNode* FindNode(std::string_view caption) const;
    // Removes the node with its edges and destroys it.
    void RemoveNode(TGGraphNode* node);
    // Removes one edge and destroys it.
    void RemoveEdge(TGGraphEdge* edge);
    void Clear();

    // Clears `list` and fills it, unsorted, with the captions of the nodes in
    // topological order, each with its node as object; recomputes the
    // acyclic flag. An undirected graph gives an empty list.
    void TopologicalOrder(TGStringList<TGGraphNode>& list);
    // The acyclic flag, recomputed first when the graph changed since.
    bool IsAcyclic();

protected:
    virtual TGGraphNode* CreateNode() { return fNodeFactory ? fNodeFactory() : new TGGraphNode(); }
    void Changed() {
        if (OnChange) OnChange(this);
    }

private:
    friend class TGGraphNode;
    void Structural() {
        fAcyclicDirty = true;
        Changed();
    }
    void LinkEdge(TGGraphEdge* edge);
    void UnlinkEdge(TGGraphEdge* edge);

    bool fDirected;
    std::vector<TGGraphNode*> fNodes;  // owned, creation order
    TNodeFactory fNodeFactory;
    int fNodeNumber = 0;  // running number of default captions
    bool fAcyclic = false;
    bool fAcyclicDirty = true;
};

class TGGraph : public TGCustomGraph {
public:
    using TGCustomGraph::TGCustomGraph;
    std::string ClassName() const override { return "TGGraph"; }
};

}  // namespace ie
