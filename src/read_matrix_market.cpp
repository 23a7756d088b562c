// Matrix Market coordinate files, the format of the SuiteSparse collection:
//
//   %%MatrixMarket matrix coordinate FIELD SYMMETRY
//   % comments
//   N N ENTRIES
//   I J [VALUE]            one line per stored entry
//
// FIELD is pattern (no value column), real or integer (a value, read and
// ignored: an explicitly stored zero is still an edge); SYMMETRY is general,
// symmetric or skew-symmetric. Words of the header line are compared without
// case, as the format asks. Every stored entry off the diagonal is an edge
// between its row and column (1..N); diagonal entries are ignored, and a
// general matrix's two triangles merge into one undirected graph. Complex,
// hermitian, array (dense) and non-square matrices are refused, and the
// entries are counted against the size line.
#include <cstring>
#include <initializer_list>

#include "format_readers.h"

namespace {

// A header word, compared without case.
bool word_is_folded(const word &w, const char *text)
{
    const size_t length = std::strlen(text);
    if (w.length != length || w.shown_length != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = w.shown[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(text[i]))
            return false;
    }
    return true;
}

bool word_in(const word &w, std::initializer_list<const char *> texts)
{
    for (const char *text : texts)
        if (word_is_folded(w, text))
            return true;
    return false;
}

// One word of the header line: accepted, known but refused ("'WORD' NOUN
// can't be read (only ACCEPTED)"), or unknown.
bool check_header_word(const word &w, std::initializer_list<const char *> accepted,
                       std::initializer_list<const char *> refused, const char *noun, const char *accepted_text,
                       load_result *result)
{
    if (word_in(w, accepted))
        return true;
    if (word_in(w, refused))
        return reject(result, "line %ld: '%s' %s can't be read (only %s)", w.line, show(w).text, noun, accepted_text);
    return reject(result, "line %ld: unknown word '%s' on the %%%%MatrixMarket line", w.line, show(w).text);
}

// Reads the header line; sets *has_value for real and integer matrices.
bool read_banner(text_reader &reader, bool *has_value, load_result *result)
{
    skip_space(reader, false);
    const long line = reader.line;
    word banner{};
    if (!read_word(reader, banner, true) || !word_is_folded(banner, "%%matrixmarket"))
        return reject(result, "line %ld: no %%%%MatrixMarket line", line);
    word object{};
    word layout{};
    word field{};
    word symmetry{};
    const char *type = "the %%MatrixMarket";
    if (!read_field(reader, object, line, type, result) ||
        !check_header_word(object, {"matrix"}, {"vector"}, "objects", "matrix", result) ||
        !read_field(reader, layout, line, type, result) ||
        !check_header_word(layout, {"coordinate"}, {"array"}, "matrices", "coordinate", result) ||
        !read_field(reader, field, line, type, result) ||
        !check_header_word(field, {"pattern", "real", "double", "integer"}, {"complex"}, "matrices",
                           "pattern, real, integer", result) ||
        !read_field(reader, symmetry, line, type, result) ||
        !check_header_word(symmetry, {"general", "symmetric", "skew-symmetric"}, {"hermitian"}, "matrices",
                           "general, symmetric, skew-symmetric", result) ||
        !check_line_end(reader, type, result))
        return false;
    *has_value = !word_is_folded(field, "pattern");
    return true;
}

} // namespace

load_status read_matrix_market(text_reader &reader, edge_builder &builder, load_result *result)
{
    bool has_value = false;
    if (!read_banner(reader, &has_value, result))
        return load_invalid;
    if (!skip_to_content(reader, "%")) {
        reject(result, "no size line");
        return load_invalid;
    }
    const long size_line = reader.line;
    word rows{};
    word columns{};
    word entries{};
    read_word(reader, rows, true);
    if (!check_count(rows, "row count", result) || !read_field(reader, columns, size_line, "the size", result) ||
        !check_count(columns, "column count", result) || !read_field(reader, entries, size_line, "the size", result) ||
        !check_count(entries, "entry count", result) || !check_line_end(reader, "the size", result))
        return load_invalid;
    if (rows.value != columns.value) {
        reject(result, "line %ld: the matrix is not square (%d rows, %d columns)", size_line, rows.value,
               columns.value);
        return load_invalid;
    }
    const int n = rows.value;
    result->node_count = n;
    const char *type = "an entry";
    for (int read = 0;; ++read) {
        if (!skip_to_content(reader, "%")) {
            if (read == entries.value)
                return load_ok;
            reject(result, "the file ends after %d of the %d entries", read, entries.value);
            return load_invalid;
        }
        const long line = reader.line;
        if (read == entries.value) {
            reject(result, "line %ld: more entries than the %d of the size line", line, entries.value);
            return load_invalid;
        }
        word i{};
        word j{};
        read_word(reader, i, true);
        if (!check_endpoint(i, n, result) || !read_field(reader, j, line, type, result) ||
            !check_endpoint(j, n, result))
            return load_invalid;
        word value{};
        if (has_value && !read_field(reader, value, line, type, result))
            return load_invalid;
        if (!check_line_end(reader, type, result))
            return load_invalid;
        if (i.value != j.value && !add_edge(builder, i.value, j.value))
            return load_no_memory;
    }
}
