// Reading graph files into a node count and an edge list.
//
// The plain format is whitespace-separated decimal integers: the node count
// n, then pairs of node numbers, one pair per edge. Numbers mean what "%d"
// reads: an optional sign, decimal digits, a signed 32-bit value. Whitespace
// is the C locale's: blank, tab, newline, vertical tab, form feed, return.
//
// The DIMACS edge format is recognised by its first non-blank line starting
// with 'c' or 'p': "c" comment lines, one "p edge N M" (or "p col N M") line
// before any edge, "e U V" lines, blank lines. With "p td N M" or "p tw N M"
// instead, the same layout is a PACE (or DIMACS road) graph of bare "U V"
// lines; with "p sp N M", one of "a U V W" arcs (see read_pace.cpp).
//
// Edge lists (a first line of '#' or '%' comments), METIS adjacency files
// (by name or on request only) and Matrix Market coordinate files are read
// by their own readers; graph_format.h says which format a file is taken to
// be. Compressed files (gzip, xz, bzip2) are unpacked while they are read.
//
// Everything else is rejected with a reason rather than guessed at: a word
// that is not a whole number, a number beyond 32 bits, a lone last endpoint,
// an endpoint outside 1..n (when n >= 0; a negative count is kept for the
// solver to refuse).
#ifndef HUEWEAVER_GRAPH_READER_H
#define HUEWEAVER_GRAPH_READER_H

#include <cstddef>
#include <cstdio>

#include "edge_blocks.h"
#include "vector.h"

enum load_status {
    load_ok = 0,
    load_cannot_open, // the file can't be opened for reading
    load_cannot_read, // it opens but reading fails (a directory, an I/O error)
    load_invalid,     // the contents are not a graph; see detail
    load_no_memory,   // memory (or the loader's memory budget) ran out
};

struct load_result {
    load_status status;
    int node_count;   // valid when status == load_ok
    edge_node *edges; // the edge list (null when there are none) ...
    // ... whose elements these blocks hold: the caller owns them and
    // releases the list with free_edge_blocks(edge_blocks), never free_list.
    edge_block *edge_blocks;
    char detail[256]; // for load_invalid: "no node count", "line L: REASON", ...
    // The file's own id of each node (node k is node_ids[k - 1]), for
    // formats whose ids are not 1..n (edge lists); null for the others.
    // Allocated with malloc; owned by the caller.
    unsigned long long *node_ids;
};

// The formats a file can be read as. format_detect decides from the file's
// name and content (graph_format.h).
enum graph_format {
    format_detect = 0,
    format_plain,
    format_dimacs,
    format_pace,
    format_metis,
    format_edges,
    format_mtx,
};

struct load_options {
    graph_format format; // format_detect, or the format to read the file as
    const char *name;    // the file's name, for the METIS name rule (null: none)
    size_t memory_limit; // bytes the loader may keep; 0: default_memory_budget()
    bool unpack_ahead;   // unpack compressed input on a thread of its own, beside the reading
};

// Reads the graph file at path. On load_ok the edge list holds the file's
// pairs in file order, every unordered pair once (the first occurrence kept).
// On any other status no list is handed out and nothing is printed.
// options may be null: the format detected, the name taken from path.
void load_graph_file(const char *path, load_result *result, const load_options *options = nullptr);

// The same for a stream already open for reading; it is not closed. Without
// options there is no name to go by.
void load_graph_stream(std::FILE *file, load_result *result, const load_options *options = nullptr);

// The same for standard input, which is read to its end on success and
// never closed. A closed descriptor 0 is load_cannot_open, like a file that
// can't be opened.
void load_graph_stdin(load_result *result, const load_options *options = nullptr);

#endif
