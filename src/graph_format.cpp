/*
 * Turns a format name, a file name or the first bytes of the input into a graph format. read_graph
 * tries the file name first; format_detect from there means undecided and passes the choice on to
 * the content. No state is kept between calls.
 */
#include "graph_format.h"

#include <cstring>
#include <initializer_list>

namespace {

struct format_name {
    const char *name;
    graph_format format;
};

// A format added here also belongs in format_name_list, which is a separate string.
constexpr format_name format_names[] = {
    {"plain", format_plain}, {"dimacs", format_dimacs}, {"pace", format_pace},
    {"metis", format_metis}, {"edges", format_edges},   {"mtx", format_mtx},
};

bool ends_with(const char *text, size_t length, const char *suffix)
{
    const size_t suffix_length = std::strlen(suffix);
    // The length test comes first, as the subtraction would otherwise wrap around.
    return length >= suffix_length && std::memcmp(text + length - suffix_length, suffix, suffix_length) == 0;
}

// True when the bytes at the reader start with text, letters compared
// without case.
bool starts_with_word(text_reader &reader, const char *text)
{
    const size_t length = std::strlen(text);
    if (!has_bytes(reader, length))
        return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = reader.block[reader.pos + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        unsigned char t = static_cast<unsigned char>(text[i]);
        if (t >= 'A' && t <= 'Z')
            t = static_cast<unsigned char>(t - 'A' + 'a');
        if (c != t)
            return false;
    }
    return true;
}

} // namespace

// The match is exact, case included; on false, *format is left untouched.
bool format_from_name(const char *name, graph_format *format)
{
    for (const format_name &entry : format_names)
        if (std::strcmp(name, entry.name) == 0) {
            *format = entry.format;
            return true;
        }
    return false;
}

graph_format format_from_file_name(const char *name)
{
    if (name == nullptr)
        return format_detect;
    size_t length = std::strlen(name);
    for (const char *packed : {".gz", ".xz", ".bz2"})
        if (ends_with(name, length, packed)) {
            // Shortening the length drops the suffix without a copy: "a.graph.gz" goes from 10 to
            // 7, so ".graph" is compared at offset 1.
            length -= std::strlen(packed);
            break;
        }
    return ends_with(name, length, ".graph") || ends_with(name, length, ".metis") ? format_metis : format_detect;
}

graph_format format_from_content(text_reader &reader)
{
    skip_space(reader, false);
    // Empty input goes to read_plain, which rejects it with "no node count".
    if (!has_byte(reader))
        return format_plain;
    const unsigned char first = reader.block[reader.pos];
    // Tested before the lone '%' below, which would claim these files as edge lists.
    if (first == '%' && starts_with_word(reader, "%%MatrixMarket"))
        return format_mtx;
    if (first == '#' || first == '%')
        return format_edges;
    if (first == 'c' || first == 'p')
        return format_dimacs;
    return format_plain;
}
