// METIS adjacency files, the format of METIS, KaHIP, KaMIS and the DIMACS
// 10th challenge:
//
//   N M [FMT [NCON]]       the header: nodes, edges (each counted once)
//   [s] [w1 .. wNCON] v1 [e1] v2 [e2] ...    line i: node i's neighbours
//
// FMT is up to three binary digits: vertex sizes s, vertex weights w (NCON
// of them, 1 by default) and edge weights e, each read and ignored. Lines
// whose first non-blank byte is '%' are comments; every other line after the
// header is a node's, a blank one a node without neighbours. Lines after the
// N-th that hold anything but blanks and comments are an error.
//
// Checked: the line count against N, every neighbour against 1..N,
// symmetry (node j lists i exactly when node i lists j) and the number of
// distinct edges against M. A neighbour listed twice counts once; a node
// listing itself is a self-loop, kept as in the plain format.
//
// Symmetry costs no table of its own: a neighbour above the line's node
// adds the pair to the builder's index, one below asks the index for it
// (match_edge), which marks it. A pair asked for but never added is found as
// it is asked; a pair added but never asked for, at the end, by walking the
// list, with the line of the node that listed it kept per node.
#include <cstdlib>
#include <cstring>

#include "format_readers.h"

namespace {

struct metis_header {
    long line;
    int nodes;
    uint64_t edges;
    bool sizes;        // a vertex size opens each node line
    int weights;       // vertex weights per node line
    bool edge_weights; // each neighbour is followed by an edge weight
};

// The line each node's line is, node i at lines[i - 1], grown as lines
// are read.
struct line_table {
    long *lines;
    size_t capacity;
};

// Reads a field that must be a whole number (a weight or a size, read and
// ignored); what names it in the message when it is missing.
bool read_ignored_number(text_reader &reader, long line, const char *what, load_result *result)
{
    word w{};
    if (!read_word(reader, w, true))
        return reject(result, "line %ld: missing %s", line, what);
    return w.is_number || reject(result, "line %ld: '%s' is not a whole number", w.line, show(w).text);
}

bool read_header(text_reader &reader, metis_header &header, load_result *result)
{
    if (!skip_to_content(reader, "%"))
        return reject(result, "no header line");
    header.line = reader.line;
    word nodes{};
    word edges{};
    read_word(reader, nodes, true);
    if (!check_count(nodes, "node count", result) || !read_field(reader, edges, header.line, "the header", result))
        return false;
    if (!check_wide_count(edges, "edge count", result))
        return false;
    header.nodes = nodes.value;
    header.edges = edges.magnitude;
    header.sizes = false;
    header.weights = 0;
    header.edge_weights = false;
    word format{};
    if (!read_word(reader, format, true))
        return true;
    bool binary = format.length >= 1 && format.length <= 3;
    for (size_t i = 0; binary && i < format.length; ++i)
        binary = format.shown[i] == '0' || format.shown[i] == '1';
    if (!binary)
        return reject(result, "line %ld: unknown METIS format '%s'", format.line, show(format).text);
    const unsigned char *digit = format.shown + format.length; // one past the last
    header.edge_weights = digit[-1] == '1';
    const bool weighted = format.length >= 2 && digit[-2] == '1';
    header.sizes = format.length == 3 && digit[-3] == '1';
    int constraints = 1;
    word count{};
    if (read_word(reader, count, true)) {
        if (!check_number(count, result))
            return false;
        if (count.value < 1)
            return reject(result, "line %ld: vertex weight count %d is not at least 1", count.line, count.value);
        constraints = count.value;
    }
    header.weights = weighted ? constraints : 0;
    return check_line_end(reader, "the header", result);
}

// Records that node i's line is line. False when memory or the budget runs
// out.
bool note_line(line_table &table, memory_budget *budget, int i, long line)
{
    const size_t at = static_cast<size_t>(i) - 1;
    if (at == table.capacity) {
        const size_t capacity = table.capacity == 0 ? 1024 : table.capacity * 2;
        if (!budget_take(budget, (capacity - table.capacity) * sizeof(long)))
            return false;
        auto *grown = static_cast<long *>(std::realloc(table.lines, capacity * sizeof(long)));
        if (grown == nullptr)
            return false;
        table.lines = grown;
        table.capacity = capacity;
    }
    table.lines[at] = line;
    return true;
}

// Reads node i's line (the reader at its first non-blank byte, or at its
// end), up to its line break.
load_status read_node_line(text_reader &reader, edge_builder &builder, const metis_header &header, int i, long line,
                           load_result *result)
{
    if (header.sizes && !read_ignored_number(reader, line, "vertex size", result))
        return load_invalid;
    for (int k = 0; k < header.weights; ++k)
        if (!read_ignored_number(reader, line, "vertex weight", result))
            return load_invalid;
    word neighbour{};
    while (read_word(reader, neighbour, true)) {
        if (!check_endpoint(neighbour, header.nodes, result))
            return load_invalid;
        if (header.edge_weights && !read_ignored_number(reader, line, "edge weight", result))
            return load_invalid;
        const int j = neighbour.value;
        const bool ok = j >= i ? add_edge(builder, i, j) : match_edge(builder, j, i, line);
        if (!ok)
            return load_no_memory;
    }
    return load_ok;
}

// The reason for the first pair one side lists and the other does not, when
// there is one: false with the reason filled, else true.
bool check_symmetry(const edge_builder &builder, const line_table &lines, load_result *result)
{
    if (builder.unmatched_line != 0)
        return reject(result, "line %ld: node %d lists %d, but node %d does not list %d", builder.unmatched_line,
                      builder.unmatched_b, builder.unmatched_a, builder.unmatched_a, builder.unmatched_b);
    if (builder.matched == builder.distinct - builder.distinct_loops)
        return true;
    for (const edge_node *e = builder.head; e != nullptr; e = e->link)
        if (e->from != e->to && !edge_matched(builder, e->from, e->to))
            return reject(result, "line %ld: node %d lists %d, but node %d does not list %d", lines.lines[e->from - 1],
                          e->from, e->to, e->to, e->from);
    return true;
}

// Reads the node lines and the rest of the file after the header.
load_status read_nodes(text_reader &reader, edge_builder &builder, const metis_header &header, line_table &lines,
                       load_result *result)
{
    // The reader is at the end of the header line.
    for (int i = 1; i <= header.nodes; ++i) {
        // Past the previous line's break; the end of the file here means
        // there is no line i.
        if (has_byte(reader) && reader.block[reader.pos] == '\n') {
            ++reader.pos;
            ++reader.line;
        }
        if (!has_byte(reader)) {
            reject(result, "the file ends after %d of the %d node lines", i - 1, header.nodes);
            return load_invalid;
        }
        skip_space(reader, true);
        if (has_byte(reader) && reader.block[reader.pos] == '%') {
            skip_to_line_end(reader);
            --i;
            continue;
        }
        if (!note_line(lines, builder.budget, i, reader.line))
            return load_no_memory;
        const load_status status = read_node_line(reader, builder, header, i, reader.line, result);
        if (status != load_ok)
            return status;
    }
    if (skip_to_content(reader, "%")) {
        reject(result, "line %ld: more node lines than the %d of the header", reader.line, header.nodes);
        return load_invalid;
    }
    return load_ok;
}

} // namespace

load_status read_metis(text_reader &reader, edge_builder &builder, load_result *result)
{
    metis_header header{};
    if (!read_header(reader, header, result))
        return load_invalid;
    result->node_count = header.nodes;
    // The symmetry check asks about pairs as the lines come.
    builder_keep_index(builder);
    line_table lines{nullptr, 0};
    load_status status = read_nodes(reader, builder, header, lines, result);
    // A pair missing on an earlier line is the first thing wrong, even when
    // the lines after it had more: the matches asked there may still be
    // queued.
    if (status != load_no_memory) {
        if (!flush_edges(builder))
            status = load_no_memory;
        else if (builder.unmatched_line != 0 || status == load_ok) {
            if (!check_symmetry(builder, lines, result))
                status = load_invalid;
            else if (builder.distinct != header.edges) {
                reject(result, "line %ld: the header says %llu edges, the node lines give %zu", header.line,
                       static_cast<unsigned long long>(header.edges), builder.distinct);
                status = load_invalid;
            }
        }
    }
    std::free(lines.lines);
    budget_give(builder.budget, lines.capacity * sizeof(long));
    return status;
}
