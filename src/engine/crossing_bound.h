// A bound for the dense tie-break's questions from two partitions into
// cliques that cross each other: P1 greedy in position order, and P2 greedy
// with no two members of one P2 clique from the same P1 clique. An
// independent set holds at most one vertex of every clique of either, so its
// vertices, each an edge between its P1 clique and its P2 clique, form a
// matching of that bipartite graph: the bound is a maximum matching there.
// On a grid of cells whose rows and columns are cliques (rook's graphs,
// Latin-square graphs such as qg.order30) P1 and P2 are the rows and the
// columns, and the bound is exact, while the plain clique cover can be far
// off once cells are removed.
//
// Owns: the two partitions over every vertex, made at the first bound().
// Borrows: the rows. Invariant: once made, each partition assigns every
// position to exactly one clique, and its cliques are cliques of the rows.
#ifndef HUEWEAVER_ENGINE_CROSSING_BOUND_H
#define HUEWEAVER_ENGINE_CROSSING_BOUND_H

#include <vector>

#include "bit_rows.h"
#include "node_bitset.h"

class crossing_bound {
public:
    explicit crossing_bound(const bit_rows &rows) : rows_(rows) {}

    // An upper bound on the independent sets inside p (positions); matched
    // gets one vertex for each matched pair of cliques (not necessarily
    // independent in general; on such grids it is). Throws std::bad_alloc.
    int bound(const bit_word *p, std::vector<int> &matched);

private:
    void make_partitions();

    const bit_rows &rows_;
    std::vector<int> first_, second_; // each position's clique in P1 and P2
    int k1_ = 0, k2_ = 0;             // the number of cliques of each
};

#endif
