// The bitset search's own whole-class tie-break: the largest size first,
// then the vertices decided in number order (dense_search.h states the
// order), each decision the enumeration would question asked as a size
// question -- by a witness, by growing the old witness along augmenting
// paths, by the clique cover and the crossing bound, and last by the search.
//
// Owns: the crossing bound's partitions and its record of how often it
// answered, scratch for the quick cover. Borrows: the searcher the
// questions run on (and its rows), for as long as the walk lives.
// Invariant during first_met's second phase: the witness is a largest set
// consistent with every decision so far (see first_met).
#ifndef HUEWEAVER_ENGINE_DENSE_WALK_H
#define HUEWEAVER_ENGINE_DENSE_WALK_H

#include <vector>

#include "crossing_bound.h"
#include "node_bitset.h"
#include "searcher.h"

class dense_walk {
public:
    // A walk over s's graph. Throws std::bad_alloc.
    explicit dense_walk(searcher &s);

    // dense_first_met's contract on the searcher's graph: writes the chosen
    // set to chosen (one byte per vertex of the graph) and returns its size.
    // `start`, when not null, is an independent set of the graph (vertices),
    // the incumbent the size search starts from when it beats the greedy
    // set. Throws dense_budget_exceeded, dense_size_budget_exceeded,
    // std::bad_alloc.
    int first_met(int size_limit, unsigned char *chosen, const std::vector<int> *maximum_set,
                  std::vector<int> *found_maximum, const std::vector<int> *start = nullptr);

    long long tie_break_budget = -1; // nodes the tie-break may spend (< 1: no limit)
    long long size_budget = -1;      // nodes finding the maximum size may spend (< 1: no limit)
    long long size_nodes = 0;        // nodes spent finding it
    int order_queries = 0;           // decision queries of the tie-break

private:
    bool query(const bit_word *p, int t, std::vector<int> &found);
    bool repair(const node_bitset &p, const node_bitset &witness, int t, std::vector<int> &found);

    searcher &s_;
    const bit_rows &rows_;
    crossing_bound crossing_;
    // How often query() tried the crossing bound, and how often it answered.
    int crossing_tries_ = 0, crossing_answers_ = 0;
    std::vector<bit_word> u_, q_; // the quick cover's scratch
};

#endif
