// Brute-force references for the fuzz target's check of a report, on graphs
// of at most 20 nodes held as bit masks: whether a set is independent, the
// size of a largest one, and the colouring the report is defined to be (again
// and again, of the largest independent sets among the nodes not yet
// coloured, the first one the enumeration order meets).
#ifndef HUEWEAVER_FUZZ_COLOURING_REFERENCE_H
#define HUEWEAVER_FUZZ_COLOURING_REFERENCE_H

#include <cstdint>
#include <string>
#include <vector>

#include "plain_reference.h"

using node_mask = std::uint32_t; // node k is bit k - 1

struct small_graph {
    int n = 0;
    bool self_loop = false;
    std::vector<node_mask> adj; // adj[k - 1]: the neighbours of node k, itself excluded
};

// The graph of n <= 20 nodes with these edges (a self-loop is only noted).
small_graph make_small_graph(int n, const edge_pairs &edges);

bool independent(const small_graph &g, node_mask s);

// The size of a largest independent set within p.
int largest_independent(const small_graph &g, node_mask p);

// The classes of g's colouring into classes, in order. Each class is found
// node by node (the rule larger graphs rely on); with compare_enumeration
// (affordable up to about 14 nodes) also by walking the enumeration order
// itself, and the two must agree. False, with fault saying why, when the
// references fail themselves (a fault of the harness).
bool reference_classes(const small_graph &g, bool compare_enumeration, std::vector<node_mask> &classes,
                       std::string &fault);

// The classes as text for a failure report: "{ 1 3 }{ 2 }".
std::string describe_classes(const std::vector<node_mask> &classes);

#endif
