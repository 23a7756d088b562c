// Edge lists, as SNAP, KONECT and most network collections publish them:
// one pair of node ids per line, separated by blanks or tabs; lines whose
// first non-blank byte is '#' or '%' are comments; blank lines are allowed.
//
// Ids are whole numbers from 0 to 2^63 - 1 (INT64_MAX), not necessarily
// contiguous; the nodes are exactly the ids that occur, numbered 1..k in the
// ids' numeric order (node_ids.h), and the report shows the ids themselves.
// A file of comments only is a graph without nodes.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "format_readers.h"
#include "node_ids.h"

namespace {

// Pairs read but not yet numbered: ids in the id table's queue, two per
// pair, numbered a batch at a time so that the table's cache misses overlap.
struct pair_queue {
    id_table ids;
    long lines[id_batch / 2];
};

// Numbers the queued pairs and adds them as edges.
load_status flush_pairs(pair_queue &queue, edge_builder &builder, load_result *result)
{
    int numbers[id_batch];
    const size_t count = queue.ids.pending_count;
    queue.ids.pending_count = 0;
    if (!number_ids(queue.ids, count, numbers)) {
        if (queue.ids.count < INT_MAX)
            return load_no_memory;
        // Only reachable with more memory than the budget ever allows; said
        // plainly all the same.
        reject(result, "line %ld: more than %d nodes", queue.lines[0], INT_MAX);
        return load_invalid;
    }
    for (size_t i = 0; i < count; i += 2)
        if (!add_edge(builder, numbers[i], numbers[i + 1]))
            return load_no_memory;
    return load_ok;
}

// Reads the lines into the builder, with provisional numbers.
load_status read_lines(text_reader &reader, edge_builder &builder, pair_queue &queue, load_result *result)
{
    while (skip_to_content(reader, "#%")) {
        const long line = reader.line;
        uint64_t first = 0;
        uint64_t second = 0;
        // Ids of plain digits, read straight from the block; the rest as
        // words, checked one by one.
        if (!read_plain_pair(reader, 0, INT64_MAX, &first, &second)) {
            word a{};
            word b{};
            read_word(reader, a, true);
            if (!check_wide_count(a, "node", result))
                return load_invalid;
            if (!read_word(reader, b, true)) {
                reject(result, "line %ld: edge has only one node", a.line);
                return load_invalid;
            }
            if (!check_wide_count(b, "node", result))
                return load_invalid;
            first = a.magnitude;
            second = b.magnitude;
        }
        if (!check_line_end(reader, "edge", result))
            return load_invalid;
        queue.lines[queue.ids.pending_count / 2] = line;
        queue.ids.pending[queue.ids.pending_count++] = first;
        queue.ids.pending[queue.ids.pending_count++] = second;
        if (queue.ids.pending_count == id_batch) {
            load_status status = flush_pairs(queue, builder, result);
            if (status != load_ok)
                return status;
        }
    }
    return flush_pairs(queue, builder, result);
}

} // namespace

load_status read_edge_list(text_reader &reader, edge_builder &builder, load_result *result)
{
    static pair_queue queue; // loads never overlap
    id_table_start(queue.ids, builder.budget);
    load_status status = read_lines(reader, builder, queue, result);
    if (status == load_ok && !flush_edges(builder))
        status = load_no_memory;
    if (status != load_ok) {
        id_table_discard(queue.ids);
        return status;
    }
    result->node_count = static_cast<int>(queue.ids.count);
    if (!finish_ids(queue.ids, builder.head, &result->node_ids))
        return load_no_memory;
    return load_ok;
}
