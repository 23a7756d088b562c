// The readers of the formats beyond the plain and DIMACS ones, each in a
// file of its own. Every reader starts at the reader's first unread byte,
// reads to the end of the file (or to the first thing wrong with it), fills
// result->node_count and, for load_invalid, result->detail, and adds the
// edges to builder. The caller flushes the builder and hands out its list.
#ifndef HUEWEAVER_FORMAT_READERS_H
#define HUEWEAVER_FORMAT_READERS_H

#include "edge_builder.h"
#include "graph_reader.h"
#include "text_reader.h"

// The PACE and DIMACS shortest-path layouts, after their 'p' line (which
// gave n): "U V" lines for "p td" and "p tw", "a U V W" lines for "p sp";
// 'c' comments and blank lines anywhere.
enum pace_layout {
    pace_edges,
    pace_arcs,
};
load_status read_pace_lines(text_reader &reader, edge_builder &builder, int n, pace_layout layout, load_result *result);

// METIS adjacency files: "N M [FMT [NCON]]", then one line per node.
load_status read_metis(text_reader &reader, edge_builder &builder, load_result *result);

// Edge lists of arbitrary non-negative ids; sets result->node_ids too.
load_status read_edge_list(text_reader &reader, edge_builder &builder, load_result *result);

// Matrix Market coordinate files.
load_status read_matrix_market(text_reader &reader, edge_builder &builder, load_result *result);

#endif
