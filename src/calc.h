// The solver: sets up for a loaded graph, lists the candidates (every
// non-empty independent set, in a fixed Gray-code order) and chooses the
// colour classes from them greedily.
//
// The driver hands data over through the module state below: init_problem
// stores the node count and the edge list, and solve and get_solution take
// their inputs from there.
#ifndef HUEWEAVER_CALC_H
#define HUEWEAVER_CALC_H

#include "engine.h"
#include "vector.h"
#include "vector_solutions.h"

extern int no_of_nodes;           // n, the node count
extern edge_node *root_list;      // the edge list, borrowed from the driver
extern unsigned char *node_array; // the working vector, alive during the enumeration only
extern solution *v_solution;      // head of the candidate list
extern solution *v_last_solution; // tail of the candidate list

// Graphs with more nodes than this are coloured by the exact search instead
// of the enumeration; the classes are the same either way. Tests lower or
// raise it to compare the two paths.
//
// Why 12: measured whole-process (bench/colour_with, medians of 7) on
// random graphs of density 0.1 and 0.5, both paths cost the process start-up
// alone (about 4 ms) up to 12 to 14 nodes; from 16 nodes on the enumeration
// adds a millisecond or more and doubles with every node (13 ms at 18), and
// its candidate list grows the same way, while the search stays at start-up
// cost. 12 keeps the enumeration where it can never be the slower path.
constexpr int default_exhaustive_cutoff = 12;
extern int exhaustive_cutoff;

// The engine's options (engine_options.h) for graphs above the cutoff: the
// defaults unless tests or benchmarks change them (a path forced, a
// threshold moved, the threads). Read at set-up.
extern engine_options search_options;

// Sets the solver up for n = size nodes and the edge list `list` (endpoints
// in 1..size), and builds the candidate list. Returns 0 on success, 1 when
// memory runs out (a negative size counts as such); then it has printed
// "malloc failed ... exiting!".
int init_problem(int size, edge_node *list);

// Resets the working vector to the starting subset, node 1 alone.
void init_array();

// Prints the progress line and runs the whole enumeration into the candidate
// list. Returns 1.
int solve();

// One level of the enumeration, for positions 1 to n - 1.
void make_combinations(int pos);

// Tests the working vector and appends a copy to the candidate list when it
// is an independent set.
void decide();

// 1 when no edge of list joins two members of the working vector, else 0.
// An empty list has no edge to fail.
int calculate_function(edge_node *list);

// Flips byte pos of the working vector.
void change_bool(int pos);

// Diagnostic dumps of a vector / of the working vector: the n bytes as
// digits without separator, then a newline.
void print_node_data(const unsigned char *vector, int n);
void print_node_array();

// Builds the colouring from the candidate list: the largest candidate, then
// again and again the largest one sharing no node with the classes taken,
// ties to the candidate found first. Returns the result list (owned by the
// solver), or null when no colouring is found (a node no candidate holds,
// n = 0, or memory running out).
solution *get_solution();

// The class of each node in the last result of get_solution (index k - 1 for
// node k, 0 for the first class), or null when the selection kept none (the
// enumeration's path, or no result). Lets a report list each class's members
// without reading every class's vector in full.
const int *class_of_node();

#endif
