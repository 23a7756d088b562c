// Independent checks of the solver's answers, written without any of the
// solver's own code so that a fault there can't hide itself here.
#ifndef HUEWEAVER_TESTS_COLOURING_CHECKER_H
#define HUEWEAVER_TESTS_COLOURING_CHECKER_H

#include <string>
#include <vector>

#include "test_graphs.h"
#include "vector_solutions.h"

using node_classes = std::vector<std::vector<int>>; // node numbers 1..n

// "" when every class is an independent set of the graph on nodes 1..n, the
// classes are pairwise disjoint and together cover every node; otherwise a
// description of the first fault found.
std::string check_colouring(int n, const edge_pairs &edges, const node_classes &classes);

// The size of a largest independent set among the nodes v with left[v - 1]
// of the graph on nodes 1..n.
using size_oracle = int (*)(int n, const edge_pairs &edges, const std::vector<bool> &left);

// "" when each class is, in turn, a largest independent set of the nodes no
// earlier class took, by the given oracle (by default brute force,
// brute_force.h: n <= 64); otherwise what is wrong.
std::string check_greedy_maximum(int n, const edge_pairs &edges, const node_classes &classes,
                                 size_oracle largest = nullptr);

// The classes held by a result list, as node numbers.
node_classes classes_of(const solution *list, int n);

#endif
