// The fixed model of a bitset search: a graph's adjacency as rows of bits,
// one row per "search position", the positions being the graph's vertices
// in the order the search works in (chosen here, by measured rules).
//
// Owns: the rows (m^2/8 bytes for m vertices) and the two maps between
// positions and vertices. Borrows nothing once built.
// Invariant: node_of and pos_of are inverse permutations of 0..m-1; bit j
// of row(i) is set exactly when positions i and j are adjacent (never for
// j = i). Built once per graph, then read-only: every searcher of a search,
// on every thread, reads the same rows.
#ifndef HUEWEAVER_ENGINE_BIT_ROWS_H
#define HUEWEAVER_ENGINE_BIT_ROWS_H

#include <cstddef>
#include <vector>

#include "engine_options.h"
#include "graph_view.h"
#include "node_bitset.h"

class bit_rows {
public:
    // The rows of g with its vertices in the order the searches go by
    // (bit_rows.cpp: ascending degree, number order or clique by clique,
    // as `rule` and the measured rules say). Throws std::bad_alloc.
    static bit_rows for_search(const csr_graph &g, clique_order_rule rule);

    int size() const { return m_; }
    int words() const { return nw_; }
    const bit_word *row(int v) const { return rows_.data() + static_cast<std::size_t>(v) * nw_; }
    int node_of(int position) const { return node_of_[static_cast<std::size_t>(position)]; }
    int pos_of(int node) const { return pos_of_[static_cast<std::size_t>(node)]; }

private:
    explicit bit_rows(const csr_graph &g);
    void build(const csr_graph &g, std::vector<int> order);

    int m_ = 0;
    int nw_ = 0;
    std::vector<bit_word> rows_; // m rows of nw words
    std::vector<int> node_of_;   // position -> vertex of g
    std::vector<int> pos_of_;    // vertex of g -> position
};

// A maximal independent set (positions) by repeatedly taking a position of
// least degree among those left: a lower bound to start an exact search
// from. Returns its size. Throws std::bad_alloc.
int greedy_independent_set(const bit_rows &rows, std::vector<int> &out);

#endif
