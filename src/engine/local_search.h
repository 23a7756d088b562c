// Large independent sets by iterated local search, as incumbents for the
// exact questions: a proof that nothing beats a set of size s is much
// cheaper when s is known before the search starts, above all when the
// clique LP's reduced costs can then drop vertices (exact_mis.cpp).
//
// The method is Andrade, Resende and Werneck's ("Fast local search for the
// maximum independent set problem", J. Heuristics 2012): (1,2)-swaps to a
// local optimum, then a perturbation that forces a vertex outside the set
// in, and so on, keeping the best set met.
//
// Only the time of a run depends on what it finds: the answers of the exact
// questions do not. It is still deterministic (a fixed seed and a fixed
// number of steps), so that a run's work, and its timings, repeat.
#ifndef HUEWEAVER_ENGINE_LOCAL_SEARCH_H
#define HUEWEAVER_ENGINE_LOCAL_SEARCH_H

#include <atomic>
#include <vector>

#include "graph_view.h"

// A maximal independent set of g (vertices of g, ascending) found by
// `perturbations` rounds of iterated local search from a greedy start
// (perturbations = 0: the greedy start improved by swaps only). Returns its
// size; stops early once it holds `enough` members (enough < 1: never), or
// once *stop is true (the caller on another thread has learnt that nothing
// it could find would be of use), with the best set met so far. Throws
// std::bad_alloc.
int local_search_set(const csr_graph &g, long long perturbations, int enough, std::vector<int> &out,
                     const std::atomic<bool> *stop = nullptr);

#endif
