// PACE graphs and DIMACS road graphs, after their 'p' line.
//
// "p td N M" (PACE 2019 vertex cover) and "p tw N M" (PACE treewidth; the
// road graphs of the DIMACS shortest-path challenge as distributed
// undirected) are followed by bare "U V" lines; "p sp N M" (the shortest-path
// challenge's own layout) by "a U V W" arcs, whose weight W is read and
// ignored and whose two directions are one edge. 'c' comment lines and blank
// lines may come anywhere. Endpoints are checked against 1..N; M is not
// checked: published files disagree on whether arcs or edges are counted.
#include <cstdint>

#include "format_readers.h"

namespace {

// Reads the second endpoint and what follows it on a bare edge line or an
// arc line; first is the first endpoint. False with the reason filled.
bool read_rest(text_reader &reader, const word &first, int n, pace_layout layout, word &second, load_result *result)
{
    if (!check_endpoint(first, n, result))
        return false;
    if (layout == pace_edges) {
        if (!read_word(reader, second, true))
            return reject(result, "line %ld: edge has only one node", first.line);
        return check_endpoint(second, n, result) && check_line_end(reader, "edge", result);
    }
    word weight{};
    if (!read_field(reader, second, first.line, "'a'", result) || !check_endpoint(second, n, result) ||
        !read_field(reader, weight, first.line, "'a'", result))
        return false;
    if (!weight.is_number)
        return reject(result, "line %ld: '%s' is not a whole number", weight.line, show(weight).text);
    return check_line_end(reader, "'a'", result);
}

// Reads a bare edge line whose two endpoints pass on the fast path (the
// reader at the line's first byte), and adds the edge: true when it did,
// with *status the outcome. False, having read nothing, when the line needs
// the general path.
bool read_fast_edge(text_reader &reader, edge_builder &builder, int n, load_status *status, load_result *result)
{
    uint64_t a = 0;
    uint64_t b = 0;
    if (!read_plain_pair(reader, 1, static_cast<uint64_t>(n), &a, &b))
        return false;
    if (!check_line_end(reader, "edge", result))
        *status = load_invalid;
    else
        *status = add_edge(builder, static_cast<int>(a), static_cast<int>(b)) ? load_ok : load_no_memory;
    return true;
}

} // namespace

load_status read_pace_lines(text_reader &reader, edge_builder &builder, int n, pace_layout layout, load_result *result)
{
    while (skip_to_content(reader, "c")) {
        load_status fast = load_ok;
        if (layout == pace_edges && read_fast_edge(reader, builder, n, &fast, result)) {
            if (fast != load_ok)
                return fast;
            continue;
        }
        const long line = reader.line;
        word first{};
        read_word(reader, first, true);
        if (word_is(first, "p")) {
            reject(result, "line %ld: second 'p' line", line);
            return load_invalid;
        }
        // A line that starts like a number is an edge line with a bad
        // number, rather than a line of an unknown type.
        const unsigned char lead = first.shown[0];
        const bool numeric = (lead >= '0' && lead <= '9') || lead == '-' || lead == '+';
        if (layout == pace_edges && numeric && !check_number(first, result))
            return load_invalid;
        const bool known = layout == pace_edges ? first.is_number : word_is(first, "a");
        if (!known) {
            reject(result, "line %ld: unknown line type '%s'", line, show(first).text);
            return load_invalid;
        }
        word from = first;
        if (layout == pace_arcs && !read_field(reader, from, line, "'a'", result))
            return load_invalid;
        word to{};
        if (!read_rest(reader, from, n, layout, to, result))
            return load_invalid;
        if (!add_edge(builder, from.value, to.value))
            return load_no_memory;
    }
    return load_ok;
}
