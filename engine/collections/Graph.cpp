// Graph nodes, edges and the topological order.
#include "collections/Graph.h"

#include <algorithm>

#include "values/Exceptions.h"
#include "values/Format.h"

namespace ie {

TGGraphEdge::TGGraphEdge(TGGraphNode* from, TGGraphNode* to) : fFrom(from), fTo(to) {
    if (!from || !to) throw EGraphException("Edge must be created with two valid nodes");
}

// Only outgoing edges are owned and deleted here; other nodes' fInEdges are not touched, so the
// graph either empties every node's fInEdges first (Clear, the destructor) or unlinks each edge
// before deleting the node (RemoveNode).
TGGraphNode::~TGGraphNode() {
    for (TGGraphEdge* e : fEdges) delete e;
}

void TGGraphNode::SetCaption(std::string caption) {
    // An unchanged caption fires no OnNodeCaptionChange.
    if (caption == fCaption) return;
    fCaption = std::move(caption);
    if (fGraph && fGraph->OnNodeCaptionChange) fGraph->OnNodeCaptionChange(fGraph, this);
}

TGGraphEdge* TGGraphNode::ConnectTo(TGGraphNode* node) {
    if (!fGraph) throw EGraphException(Format("Node \"%s\" is unconnected to any graph", fCaption));
    // The edge is built before it is linked, so a null target throws in the edge constructor and
    // leaves both nodes unchanged.
    TGGraphEdge* edge = CreateEdge(node);
    fGraph->LinkEdge(edge);
    return edge;
}

void TGGraphNode::Changed() {
    if (fGraph && fGraph->OnNodeChange) fGraph->OnNodeChange(fGraph, this);
}

TGCustomGraph::~TGCustomGraph() {
    // Clearing these handlers first means tearing the graph down fires no change or removal
    // events.
    OnChange = nullptr;
    OnRemoveNode = nullptr;
    // Two passes: every in-edge list and graph pointer is cleared before any node is deleted, so
    // no node destructor reaches a freed edge or fires events through the graph.
    for (TGGraphNode* n : fNodes) {
        n->fInEdges.clear();
        n->fGraph = nullptr;
    }
    for (TGGraphNode* n : fNodes) delete n;
}

TGGraphNode* TGCustomGraph::Nodes(int index) const {
    if (index < 0 || index >= NodeCount())
        throw EGraphException(Format("List index out of bounds (%d)", index));
    return fNodes[size_t(index)];
}

TGGraphNode* TGCustomGraph::AddNode(const std::string& caption) {
    TGGraphNode* node = InsertNode(CreateNode());
    // InsertNode has already given a default caption, so an empty caption argument overwrites it
    // with the empty string, and OnNodeCaptionChange fires after OnAddNode.
    node->SetCaption(caption);
    return node;
}

TGGraphNode* TGCustomGraph::InsertNode(TGGraphNode* node) {
    node->fGraph = this;
    // The counter only grows: the third node inserted without a caption gets "TGGraphNode3", and
    // Clear does not reset it.
    if (node->fCaption.empty()) node->fCaption = node->ClassName() + std::to_string(++fNodeNumber);
    fNodes.push_back(node);
    if (OnAddNode) OnAddNode(this, node);
    Structural();
    return node;
}

TGGraphNode* TGCustomGraph::FindNode(std::string_view caption) const {
    for (TGGraphNode* n : fNodes)
        if (n->fCaption == caption) return n;
    return nullptr;
}

void TGCustomGraph::LinkEdge(TGGraphEdge* edge) {
    // Duplicate edges are allowed; a self-loop lands in both lists of the same node.
    edge->FromNode()->fEdges.push_back(edge);
    edge->ToNode()->fInEdges.push_back(edge);
    Structural();
}

void TGCustomGraph::UnlinkEdge(TGGraphEdge* edge) {
    auto drop = [edge](std::vector<TGGraphEdge*>& v) {
        auto it = std::find(v.begin(), v.end(), edge);
        if (it != v.end()) v.erase(it);
    };
    drop(edge->FromNode()->fEdges);
    drop(edge->ToNode()->fInEdges);
}

void TGCustomGraph::RemoveEdge(TGGraphEdge* edge) {
    UnlinkEdge(edge);
    delete edge;
    Structural();
}

void TGCustomGraph::RemoveNode(TGGraphNode* node) {
    auto it = std::find(fNodes.begin(), fNodes.end(), node);
    if (it == fNodes.end()) return;
    // OnRemoveNode runs while the node still has its edges and is still listed.
    if (OnRemoveNode) OnRemoveNode(this, node);
    while (!node->fEdges.empty()) {
        TGGraphEdge* e = node->fEdges.back();
        UnlinkEdge(e);
        delete e;
    }
    while (!node->fInEdges.empty()) {
        TGGraphEdge* e = node->fInEdges.back();
        UnlinkEdge(e);
        delete e;
    }
    // Searched again because the OnRemoveNode handler may have changed fNodes since the first
    // find.
    fNodes.erase(std::find(fNodes.begin(), fNodes.end(), node));
    node->fGraph = nullptr;
    delete node;
    Structural();
}

void TGCustomGraph::Clear() {
    std::vector<TGGraphNode*> nodes;
    // Swapping first leaves fNodes empty while nodes are deleted; no OnRemoveNode fires.
    nodes.swap(fNodes);
    for (TGGraphNode* n : nodes) {
        n->fInEdges.clear();
        n->fGraph = nullptr;
    }
    for (TGGraphNode* n : nodes) delete n;
    Structural();
}

void TGCustomGraph::TopologicalOrder(TGStringList<TGGraphNode>& list) {
    list.BeginUpdate();
    list.Clear();
    list.SetSorted(false);
    fAcyclic = false;
    // The flag counts as fresh even for an undirected graph, so IsAcyclic answers false there
    // until the next structural change.
    fAcyclicDirty = false;
    if (!fDirected) {
        list.EndUpdate();
        return;
    }
    // Zero in-degree nodes are taken from a stack, last found first: with edges A→B and A→C,
    // popping A pushes B then C, so the order is A, C, B.
    std::vector<TGGraphNode*> stack;
    for (TGGraphNode* n : fNodes) {
        n->WorkTag = n->InDegree();
        if (n->WorkTag == 0) stack.push_back(n);
    }
    size_t appended = 0;
    for (size_t step = 0; step < fNodes.size(); ++step) {
        // Nodes on a cycle, including self-loops, never reach in-degree zero, so the stack empties
        // early and appended stays below the node count.
        if (stack.empty()) break;  // a cycle
        TGGraphNode* n = stack.back();
        stack.pop_back();
        list.AddObject(n->fCaption, n);
        ++appended;
        for (TGGraphEdge* e : n->fEdges)
            if (--e->ToNode()->WorkTag == 0) stack.push_back(e->ToNode());
    }
    fAcyclic = appended == fNodes.size();
    list.EndUpdate();
}

bool TGCustomGraph::IsAcyclic() {
    if (fAcyclicDirty) {
        // The list only exists to run TopologicalOrder, which refreshes fAcyclic.
        TGStringList<TGGraphNode> scratch;
        TopologicalOrder(scratch);
    }
    return fAcyclic;
}

}  // namespace ie
