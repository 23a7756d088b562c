// Independent checks of the solver's answers, written without any of the
// solver's own code so that a fault there can't hide itself here.
#ifndef HUEWEAVER_TESTS_COLOURING_CHECKER_H
#define HUEWEAVER_TESTS_COLOURING_CHECKER_H

#include <string>
#include <utility>
#include <vector>

#include "vector.h"
#include "vector_solutions.h"

using edge_pairs = std::vector<std::pair<int, int>>;
using node_classes = std::vector<std::vector<int>>; // node numbers 1..n

// "" when every class is an independent set of the graph on nodes 1..n, the
// classes are pairwise disjoint and together cover every node; otherwise a
// description of the first fault found.
std::string check_colouring(int n, const edge_pairs &edges, const node_classes &classes);

// The size of a largest independent set among the nodes allowed[k - 1]
// (plain branch and bound; fine up to about 40 nodes).
int brute_max_independent(int n, const edge_pairs &edges, const std::vector<bool> &allowed);

// "" when each class is, in turn, a largest independent set of the nodes no
// earlier class took; otherwise what is wrong.
std::string check_greedy_maximum(int n, const edge_pairs &edges, const node_classes &classes);

// The classes held by a result list, as node numbers.
node_classes classes_of(const solution *list, int n);

// An edge list built from pairs, in order (the caller frees it).
edge_node *make_edge_list(const edge_pairs &edges);

// "n=…; edges: a-b c-d …", for failure messages.
std::string describe_graph(int n, const edge_pairs &edges);

#endif
