// Graphs for the tests: edge lists (node numbers 1..n, in a fixed order),
// the shapes the program takes them in (the driver's linked list, the
// engine's adjacency arrays), the families the tests use, and random
// graphs drawn from a generator the caller seeds. Written without any of
// the solver's code but the types it is handed.
#ifndef HUEWEAVER_TESTS_TEST_GRAPHS_H
#define HUEWEAVER_TESTS_TEST_GRAPHS_H

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graph_view.h"
#include "vector.h"

using edge_pairs = std::vector<std::pair<int, int>>; // node numbers 1..n

// An edge list built from pairs, in order, as the driver makes it (the
// caller frees it with free_list).
edge_node *make_edge_list(const edge_pairs &edges);

// Owns such a list for a scope.
class linked_edges {
public:
    explicit linked_edges(const edge_pairs &edges) : head_(make_edge_list(edges)) {}
    ~linked_edges() { free_list(head_); }
    linked_edges(const linked_edges &) = delete;
    linked_edges &operator=(const linked_edges &) = delete;
    const edge_node *head() const { return head_; }

private:
    edge_node *head_;
};

// The engine's adjacency arrays of the graph (vertex k - 1 for node k).
csr_graph make_csr(int n, const edge_pairs &edges);

// "n=…; edges: a-b c-d …", for failure messages.
std::string describe_graph(int n, const edge_pairs &edges);

// The families, numbered in their natural order.
edge_pairs path(int n);                    // 1-2-...-n
edge_pairs cycle(int n);                   // the path and n-1 (n >= 3)
edge_pairs star(int n);                    // node 1 joined to every other node
edge_pairs complete(int n, int first = 1); // every pair of first..first+n-1
edge_pairs grid(int rows, int cols);       // rows x cols, numbered row by row
// rows x cols cells, row by row, two cells joined when they share a row or
// a column: the rows and the columns are cliques.
edge_pairs rook(int rows, int cols);
edge_pairs queens(int size); // size x size, row by row, a queen's moves

// Each of the n(n-1)/2 pairs, in order, an edge with `percent` per cent.
edge_pairs random_edges(int n, int percent, std::mt19937 &rng);

// Removes one vertex of g (g.size >= 1), drawn uniformly by rng; the others
// keep their order and their names (name[i] names vertex i), as the branch
// and reduce's graph shrinks from node to node.
void drop_random_vertex(csr_graph &g, std::vector<int> &name, std::mt19937 &rng);

// A formula in conjunctive normal form over variables 0..variables-1:
// literal 2v is v true, 2v + 1 v false; each clause one to three literals
// of distinct variables.
struct cnf_formula {
    int variables = 0;
    std::vector<std::vector<int>> clauses;
};

// The textbook reduction of satisfiability to independent sets: variable v
// is the edge 2v+1 - 2v+2 (its true and its false literal), each clause a
// clique of one node per literal, numbered after the variables' in clause
// order, each joined to its literal's own node. An independent set holds
// at most one node of each variable and of each clause, and it holds one
// of every one exactly when the formula is satisfiable (the literal nodes
// in the set are the false ones), so alpha = variables + clauses exactly
// then. Sets its node count to *nodes.
edge_pairs satisfiability_graph(const cnf_formula &f, int *nodes);

// A random formula of `clauses` clauses of min_width (1 to 3) to three
// literals (fewer when there are fewer variables).
cnf_formula random_formula(int variables, int clauses, int min_width, std::mt19937 &rng);

#endif
