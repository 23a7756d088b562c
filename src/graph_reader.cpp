#include "graph_reader.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "edge_builder.h"
#include "format_readers.h"
#include "graph_format.h"
#include "input_stream.h"
#include "text_reader.h"

namespace {

// What reading one endpoint of a plain file found.
enum endpoint_read {
    endpoint_found,
    endpoint_none,    // the file ended
    endpoint_invalid, // the word is no endpoint; the reason is filled
};

// Reads the next endpoint of a plain file (node count n) into *value and
// the line it is on into *line: on the fast path when it applies, else as a
// word that check_endpoint judges.
endpoint_read read_endpoint(text_reader &reader, int n, load_result *result, int *value, long *line)
{
    uint64_t fast = 0;
    if (read_plain_number(reader, false, 1, n < 0 ? INT_MAX : static_cast<uint64_t>(n), &fast)) {
        *value = static_cast<int>(fast);
        *line = reader.line;
        return endpoint_found;
    }
    word w{};
    if (!read_word(reader, w))
        return endpoint_none;
    if (!check_endpoint(w, n, result))
        return endpoint_invalid;
    *value = w.value;
    *line = w.line;
    return endpoint_found;
}

// Reads the plain format from the open reader: the node count, then pairs.
load_status read_plain(text_reader &reader, edge_builder &builder, load_result *result)
{
    word w{};
    if (!read_word(reader, w)) {
        if (reader.failed)
            return load_cannot_read;
        reject(result, "no node count");
        return load_invalid;
    }
    if (!check_number(w, result))
        return load_invalid;
    const int n = w.value;
    result->node_count = n;

    for (;;) {
        int a = 0;
        int b = 0;
        long line = 0;
        long unused_line = 0;
        const endpoint_read first = read_endpoint(reader, n, result, &a, &line);
        if (first != endpoint_found)
            return first == endpoint_none ? load_ok : load_invalid;
        const endpoint_read second = read_endpoint(reader, n, result, &b, &unused_line);
        if (second == endpoint_none) {
            reject(result, "line %ld: edge has only one node", line);
            return load_invalid;
        }
        if (second == endpoint_invalid)
            return load_invalid;
        if (!add_edge(builder, a, b))
            return load_no_memory;
    }
}

// The 'p' lines a DIMACS-family reading takes.
enum dimacs_family {
    family_any,    // the format was detected: any of the layouts below
    family_dimacs, // "p edge", "p col"
    family_pace,   // "p td", "p tw", "p sp"
};

// Reads an "e U V" line whose endpoints (in 1..n) pass on the fast path, the
// reader at the line's first byte, into *a and *b, up to what follows V:
// true when it did. False, having read nothing, when the line needs the
// general path.
bool read_fast_e_line(text_reader &reader, int n, int *a, int *b)
{
    const size_t start = reader.pos;
    if (reader.len - start < 2 || reader.block[start] != 'e' || !is_space(reader.block[start + 1]) ||
        reader.block[start + 1] == '\n')
        return false;
    ++reader.pos;
    uint64_t first = 0;
    uint64_t second = 0;
    if (read_plain_pair(reader, 1, static_cast<uint64_t>(n), &first, &second)) {
        *a = static_cast<int>(first);
        *b = static_cast<int>(second);
        return true;
    }
    reader.pos = start;
    return false;
}

// Reads the DIMACS edge format: "c" comment lines anywhere, one "p edge N M"
// (or "p col N M") line before any edge, then "e U V" lines; blank lines are
// allowed. M is read but not checked: many published files count each edge
// twice. A "p td", "p tw" or "p sp" line (where the family allows it) hands
// the rest of the file to the PACE reader.
load_status read_dimacs(text_reader &reader, edge_builder &builder, dimacs_family family, load_result *result)
{
    bool have_problem = false;
    int n = 0;
    while (skip_to_content(reader, "c")) {
        int a = 0;
        int b = 0;
        if (have_problem && read_fast_e_line(reader, n, &a, &b)) {
            if (!check_line_end(reader, "'e'", result))
                return load_invalid;
            if (!add_edge(builder, a, b))
                return load_no_memory;
            continue;
        }
        const long line = reader.line;
        word type{};
        read_word(reader, type, true);
        if (word_is(type, "p")) {
            if (have_problem) {
                reject(result, "line %ld: second 'p' line", line);
                return load_invalid;
            }
            word format{};
            word nodes{};
            word edges{};
            if (!read_field(reader, format, line, "'p'", result))
                return load_invalid;
            const bool dimacs = word_is(format, "edge") || word_is(format, "col");
            const bool arcs = word_is(format, "sp");
            const bool pace = word_is(format, "td") || word_is(format, "tw") || arcs;
            if (!(dimacs && family != family_pace) && !(pace && family != family_dimacs)) {
                reject(result, "line %ld: unknown format '%s' on 'p' line", line, show(format).text);
                return load_invalid;
            }
            if (!read_field(reader, nodes, line, "'p'", result) || !read_field(reader, edges, line, "'p'", result))
                return load_invalid;
            if (!check_number(nodes, result) || !check_number(edges, result))
                return load_invalid;
            if (nodes.value < 0) {
                reject(result, "line %ld: node count %d is negative", line, nodes.value);
                return load_invalid;
            }
            if (!check_line_end(reader, "'p'", result))
                return load_invalid;
            have_problem = true;
            n = nodes.value;
            if (pace) {
                result->node_count = n;
                return read_pace_lines(reader, builder, n, arcs ? pace_arcs : pace_edges, result);
            }
        } else if (family == family_pace && type.is_number) {
            // A PACE edge before the 'p' line (after it, the PACE reader has
            // the rest of the file).
            reject(result, "line %ld: edge before the 'p' line", line);
            return load_invalid;
        } else if (word_is(type, "e")) {
            if (!have_problem) {
                reject(result, "line %ld: edge before the 'p' line", line);
                return load_invalid;
            }
            word a{};
            word b{};
            if (!read_field(reader, a, line, "'e'", result) || !check_endpoint(a, n, result) ||
                !read_field(reader, b, line, "'e'", result) || !check_endpoint(b, n, result) ||
                !check_line_end(reader, "'e'", result))
                return load_invalid;
            if (!add_edge(builder, a.value, b.value))
                return load_no_memory;
        } else {
            reject(result, "line %ld: unknown line type '%s'", line, show(type).text);
            return load_invalid;
        }
    }
    if (!have_problem) {
        reject(result, "no 'p' line");
        return load_invalid;
    }
    result->node_count = n;
    return load_ok;
}

// The status and reason for a source that failed part-way.
load_status stream_failure(const input_stream &source, load_result *result)
{
    switch (source.state) {
    case input_ok:
    case input_end:
    case input_read_error:
        break;
    case input_out_of_memory:
        return load_no_memory;
    case input_corrupt:
        reject(result, "corrupt %s data", input_kind_name(source.kind));
        return load_invalid;
    case input_truncated:
        reject(result, "truncated %s data", input_kind_name(source.kind));
        return load_invalid;
    }
    return load_cannot_read;
}

// Unpacked bytes a rejected compressed file is read on for, to see whether
// the compression's own checks fail there.
constexpr size_t damage_lookahead = size_t{64} << 20;

// After a compressed file's text was rejected: unpacks up to
// damage_lookahead more bytes (without reading them as text) and marks the
// reader failed when the compressed data proves damaged there. A damaged
// stream's garbage usually fails as text before the damage is detected (the
// checksums come at the ends of blocks and streams); the message should
// name the damage, not the garbage. Damage further on is not looked for, so
// that rejecting an early line of a huge file stays quick.
void look_for_damage(text_reader &reader)
{
    if (reader.source->kind == input_plain)
        return;
    for (size_t unpacked = 0; unpacked < damage_lookahead;) {
        const size_t got = input_read(reader.source, reader.block, text_block_size);
        if (got == 0) {
            reader.failed = reader.source->state != input_end;
            return;
        }
        unpacked += got;
    }
}

// Reads the graph in the format the options and the content say.
load_status read_graph(text_reader &reader, const load_options &options, load_result *result)
{
    static edge_builder builder; // loads never overlap
    memory_budget budget{options.memory_limit == 0 ? default_memory_budget() : options.memory_limit, 0};
    builder_start(builder, &budget);
    graph_format format = options.format;
    if (format == format_detect)
        format = format_from_file_name(options.name);
    const bool detected = format == format_detect;
    if (detected)
        format = format_from_content(reader);
    load_status status = load_invalid;
    switch (format) {
    case format_detect:
    case format_plain:
        status = read_plain(reader, builder, result);
        break;
    case format_dimacs:
        status = read_dimacs(reader, builder, detected ? family_any : family_dimacs, result);
        break;
    case format_pace:
        status = read_dimacs(reader, builder, family_pace, result);
        break;
    case format_metis:
        status = read_metis(reader, builder, result);
        break;
    case format_edges:
        status = read_edge_list(reader, builder, result);
        break;
    case format_mtx:
        status = read_matrix_market(reader, builder, result);
        break;
    }
    if (status == load_ok && !flush_edges(builder))
        status = load_no_memory;
    if (status == load_invalid && !reader.failed)
        look_for_damage(reader);
    // A failing source anywhere outranks what the bytes before it looked
    // like: the reader only sees the end of the file after the failure, and
    // damaged compressed data often unpacks to garbage first.
    if (reader.failed)
        status = stream_failure(*reader.source, result);
    if (status != load_ok) {
        builder_discard(builder);
        std::free(result->node_ids);
        result->node_ids = nullptr;
        result->node_count = 0;
        return status;
    }
    result->edges = builder_finish(builder, &result->edge_blocks);
    return load_ok;
}

// Fills result for a file that was never opened: status, and nothing else.
void refuse_unopened(load_status status, load_result *result)
{
    result->status = status;
    result->node_count = 0;
    result->edges = nullptr;
    result->edge_blocks = nullptr;
    result->detail[0] = '\0';
    result->node_ids = nullptr;
}

} // namespace

void load_graph_stream(std::FILE *file, load_result *result, const load_options *options)
{
    refuse_unopened(load_ok, result);
    const load_options used = options != nullptr ? *options : load_options{format_detect, nullptr, 0, false};
    static input_stream source; // loads never overlap; too large for the stack
    static text_reader reader;
    input_open(&source, file, used.memory_limit == 0 ? default_memory_budget() : used.memory_limit);
    if (used.unpack_ahead)
        input_unpack_ahead(&source);
    reader_start(reader, &source);
    result->status = read_graph(reader, used, result);
    input_close(&source);
}

void load_graph_file(const char *path, load_result *result, const load_options *options)
{
    errno = 0;
    std::FILE *file = std::fopen(path, "r");
    if (file == nullptr) {
        // Opening takes memory too: running out there is not a missing file.
        refuse_unopened(errno == ENOMEM ? load_no_memory : load_cannot_open, result);
        return;
    }
    load_options used = options != nullptr ? *options : load_options{format_detect, path, 0, false};
    if (used.name == nullptr)
        used.name = path;
    load_graph_stream(file, result, &used);
    std::fclose(file);
}

void load_graph_stdin(load_result *result, const load_options *options)
{
    // A closed descriptor 0 has no file behind it at all, like a path that
    // can't be opened; anything open (a directory, a write-only descriptor)
    // is left to the reading, which fails for those.
    if (fcntl(STDIN_FILENO, F_GETFD) == -1) {
        refuse_unopened(load_cannot_open, result);
        return;
    }
    load_graph_stream(stdin, result, options);
}
