// Graph: nodes, edges, topological order and the acyclic flag.
#include <gtest/gtest.h>

#include <string>

#include "collections/Graph.h"

namespace ie {
namespace {

// Fills a list of caption and node pairs, checks that each string equals its node's caption, and
// joins the captions with blanks. An empty list gives "".
std::string Order(TGGraph& g) {
    TGStringList<TGGraphNode> list;
    g.TopologicalOrder(list);
    std::string out;
    for (const auto& item : list) {
        EXPECT_EQ(item.Object->Caption(), item.String);
        out += (out.empty() ? "" : " ") + item.String;
    }
    return out;
}

TEST(Graph, TopologicalOrderAndCycles) {
    TGGraph g;
    TGGraphNode* a = g.AddNode("A");
    TGGraphNode* b = g.AddNode("B");
    TGGraphNode* c = g.AddNode("C");
    a->ConnectTo(b);
    b->ConnectTo(c);
    EXPECT_EQ(Order(g), "A B C");
    EXPECT_TRUE(g.IsAcyclic());
    // Closing the cycle makes the order empty, not partial.
    c->ConnectTo(a);
    EXPECT_FALSE(g.IsAcyclic());
    EXPECT_EQ(Order(g), "");
}

TEST(Graph, StackOrderAmongRoots) {
    TGGraph g;
    for (const char* n : {"r1", "r2", "x", "y"}) g.AddNode(n);
    g.FindNode("r1")->ConnectTo(g.FindNode("x"));
    g.FindNode("r2")->ConnectTo(g.FindNode("y"));
    // roots pushed in node order, the last pushed is taken first
    EXPECT_EQ(Order(g), "r2 y r1 x");
}

// A self-loop counts as one incoming edge: A drops out of the order while the unconnected B
// remains.
TEST(Graph, SelfLoopAndUndirected) {
    TGGraph g;
    TGGraphNode* a = g.AddNode("A");
    g.AddNode("B");
    EXPECT_TRUE(g.IsAcyclic());
    a->ConnectTo(a);
    EXPECT_EQ(a->InDegree(), 1);
    EXPECT_FALSE(g.IsAcyclic());
    EXPECT_EQ(Order(g), "B");

    // An undirected graph with one node gives an empty order and is not reported acyclic.
    TGGraph u(false);
    u.AddNode("A");
    EXPECT_EQ(Order(u), "");
    EXPECT_FALSE(u.IsAcyclic());
}

TEST(Graph, NodesEdgesAndEvents) {
    TGGraph g;
    std::string log;
    g.OnAddNode = [&](TObject*, TGGraphNode* n) { log += "+" + n->Caption(); };
    g.OnRemoveNode = [&](TObject*, TGGraphNode* n) { log += "-" + n->Caption(); };
    g.OnNodeCaptionChange = [&](TObject*, TGGraphNode* n) { log += "=" + n->Caption(); };
    // An unnamed node is named after its class name plus a running number.
    TGGraphNode* first = g.InsertNode(new TGGraphNode());
    EXPECT_EQ(first->Caption(), "TGGraphNode1");  // class name and running number
    TGGraphNode* a = g.AddNode("A");
    // AddNode logs the insertion before the caption change, so the new node first gets a generated
    // name.
    EXPECT_EQ(log, "+TGGraphNode1+TGGraphNode2=A");
    // FindNode matches captions case-sensitively.
    EXPECT_EQ(g.FindNode("a"), nullptr);
    EXPECT_EQ(g.FindNode("A"), a);
    EXPECT_EQ(g.Nodes(1), a);
    // Nodes is indexed from 0; index 2 of two nodes throws.
    EXPECT_THROW(g.Nodes(2), EGraphException);

    TGGraphEdge* e1 = first->ConnectTo(a);
    TGGraphEdge* e2 = a->ConnectTo(first);
    // Edges holds only outgoing edges. The incoming e2 shows up in InDegree instead.
    EXPECT_EQ(first->Edges().size(), 1u);
    EXPECT_EQ(e1->ToNode(), a);
    EXPECT_EQ(e2->FromNode(), a);
    EXPECT_EQ(first->InDegree(), 1);
    log.clear();
    // Both edges go with the node: a loses its outgoing e2 and its incoming e1.
    g.RemoveNode(first);  // its edges go with it
    EXPECT_EQ(log, "-TGGraphNode1");
    EXPECT_EQ(a->InDegree(), 0);
    EXPECT_TRUE(a->Edges().empty());
    EXPECT_EQ(g.NodeCount(), 1);

    try {
        TGGraphEdge bad(a, nullptr);
        FAIL();
    } catch (const EGraphException& e) {
        EXPECT_STREQ(e.what(), "Edge must be created with two valid nodes");
    }
    // A node that belongs to no graph cannot connect, and the message names its caption.
    TGGraphNode loose;
    loose.SetCaption("L");
    try {
        loose.ConnectTo(a);
        FAIL();
    } catch (const EGraphException& e) {
        EXPECT_STREQ(e.what(), "Node \"L\" is unconnected to any graph");
    }
}

// The factory chooses the class that AddNode creates. InsertNode numbers the node by its ClassName
// override.
TEST(Graph, NodeFactoryChoosesTheClass) {
    struct TMyNode : TGGraphNode {
        std::string ClassName() const override { return "TMyNode"; }
    };
    TGGraph g;
    g.SetNodeFactory([] { return new TMyNode(); });
    TGGraphNode* n = g.InsertNode(new TMyNode());
    EXPECT_EQ(n->Caption(), "TMyNode1");
    EXPECT_NE(dynamic_cast<TMyNode*>(g.AddNode("x")), nullptr);
    g.Clear();
    EXPECT_EQ(g.NodeCount(), 0);
}

}  // namespace
}  // namespace ie
