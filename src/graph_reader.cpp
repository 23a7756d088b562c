#include "graph_reader.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Words as they come off the file, read in large blocks. A word is a maximal
// run of non-whitespace bytes; it is never held whole (a number of a million
// digits is legal input to reject), only what the checks and the message
// need.
constexpr size_t block_size = 1 << 16;
constexpr size_t shown_limit = 32;

struct text_reader {
    std::FILE *file;
    size_t pos;
    size_t len;
    long line;   // 1-based line of the next unread byte
    bool at_end; // no byte left
    bool failed; // a read error happened
    unsigned char block[block_size];
};

struct word {
    long line;                       // line the word starts on
    unsigned char shown[shown_limit]; // its first bytes, as read
    size_t shown_length;
    bool is_number;                  // sign? digit+ and nothing else
    bool in_range;                   // fits a signed 32-bit int
    int value;                       // valid when is_number && in_range
};

bool is_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// True when a byte is available at reader.block[reader.pos].
bool has_byte(text_reader &reader)
{
    if (reader.pos < reader.len)
        return true;
    if (reader.at_end)
        return false;
    reader.len = std::fread(reader.block, 1, block_size, reader.file);
    reader.pos = 0;
    if (reader.len == 0) {
        reader.at_end = true;
        reader.failed = std::ferror(reader.file) != 0;
        return false;
    }
    return true;
}

// Skips whitespace; when same_line is set, stops in front of a line break.
void skip_space(text_reader &reader, bool same_line)
{
    while (has_byte(reader)) {
        unsigned char c = reader.block[reader.pos];
        if (!is_space(c) || (same_line && c == '\n'))
            return;
        if (c == '\n')
            ++reader.line;
        ++reader.pos;
    }
}

// Reads the next word into w. False at the end of the file (or, with
// same_line, at the end of the current line) and on a read error.
bool read_word(text_reader &reader, word &w, bool same_line = false)
{
    skip_space(reader, same_line);
    if (!has_byte(reader) || reader.block[reader.pos] == '\n')
        return false;

    w.line = reader.line;
    w.shown_length = 0;
    // The magnitude is accumulated with a cap just past the largest one an
    // int can hold (2^31, for INT_MIN), so it never overflows however long
    // the digit run is.
    constexpr long long cap = static_cast<long long>(INT_MAX) + 2;
    long long magnitude = 0;
    bool negative = false;
    size_t digits = 0;
    size_t length = 0;
    bool well_formed = true;
    while (has_byte(reader)) {
        unsigned char c = reader.block[reader.pos];
        if (is_space(c))
            break;
        ++reader.pos;
        if (w.shown_length < shown_limit)
            w.shown[w.shown_length++] = c;
        if (length == 0 && (c == '-' || c == '+'))
            negative = c == '-';
        else if (c >= '0' && c <= '9') {
            ++digits;
            if (magnitude < cap)
                magnitude = magnitude * 10 + (c - '0');
        } else
            well_formed = false;
        ++length;
    }
    w.is_number = well_formed && digits > 0;
    long long value = negative ? -magnitude : magnitude;
    w.in_range = value >= INT_MIN && value <= INT_MAX;
    w.value = w.in_range ? static_cast<int>(value) : 0;
    return true;
}

// The word as read, at most shown_limit bytes, every byte outside printable
// ASCII written as \xHH.
void show_word(const word &w, char *out, size_t out_size)
{
    size_t used = 0;
    out[0] = '\0';
    for (size_t i = 0; i < w.shown_length; ++i) {
        unsigned char c = w.shown[i];
        int written = (c >= 0x20 && c < 0x7f) ? std::snprintf(out + used, out_size - used, "%c", c)
                                               : std::snprintf(out + used, out_size - used, "\\x%02X", c);
        if (written < 0 || static_cast<size_t>(written) >= out_size - used)
            return;
        used += static_cast<size_t>(written);
    }
}

// Checks that w is a whole number within 32 bits; else fills the reason.
bool check_number(const word &w, load_result *result)
{
    char shown[shown_limit * 4 + 1];
    if (!w.is_number) {
        show_word(w, shown, sizeof shown);
        std::snprintf(result->detail, sizeof result->detail, "line %ld: '%s' is not a whole number", w.line, shown);
        return false;
    }
    if (!w.in_range) {
        show_word(w, shown, sizeof shown);
        std::snprintf(result->detail, sizeof result->detail, "line %ld: %s is out of range", w.line, shown);
        return false;
    }
    return true;
}

// Checks a well-formed endpoint against 1..n; a negative n checks nothing.
bool check_endpoint(const word &w, int n, load_result *result)
{
    if (!check_number(w, result))
        return false;
    if (n >= 0 && (w.value < 1 || w.value > n)) {
        std::snprintf(result->detail, sizeof result->detail, "line %ld: node %d is not in 1..%d", w.line, w.value, n);
        return false;
    }
    return true;
}

// Reads the plain format from the open reader. Returns the status; on
// load_ok, result->node_count and result->edges are set.
load_status read_plain(text_reader &reader, load_result *result)
{
    word w{};
    if (!read_word(reader, w)) {
        if (reader.failed)
            return load_cannot_read;
        std::snprintf(result->detail, sizeof result->detail, "no node count");
        return load_invalid;
    }
    if (!check_number(w, result))
        return load_invalid;
    const int n = w.value;

    edge_node *head = nullptr;
    load_status status = load_ok;
    for (;;) {
        word a{};
        word b{};
        if (!read_word(reader, a))
            break;
        if (!check_endpoint(a, n, result)) {
            status = load_invalid;
            break;
        }
        if (!read_word(reader, b)) {
            if (!reader.failed) {
                std::snprintf(result->detail, sizeof result->detail, "line %ld: edge has only one node", a.line);
                status = load_invalid;
            }
            break;
        }
        if (!check_endpoint(b, n, result)) {
            status = load_invalid;
            break;
        }
        // Every unordered pair once, the first occurrence kept.
        if (head == nullptr) {
            head = add_node(nullptr, a.value, b.value);
            if (head == nullptr) {
                status = load_no_memory;
                break;
            }
        } else if (!exists_in_list(a.value, b.value, head) && add_node(head, a.value, b.value) == nullptr) {
            status = load_no_memory;
            break;
        }
    }
    if (status == load_ok && reader.failed)
        status = load_cannot_read;
    if (status != load_ok) {
        free_list(head);
        return status;
    }
    result->node_count = n;
    result->edges = head;
    return load_ok;
}

} // namespace

void load_graph_stream(std::FILE *file, load_result *result)
{
    result->status = load_ok;
    result->node_count = 0;
    result->edges = nullptr;
    result->detail[0] = '\0';

    static text_reader reader; // loads never overlap; too large for the stack
    reader.file = file;
    reader.pos = 0;
    reader.len = 0;
    reader.line = 1;
    reader.at_end = false;
    reader.failed = false;
    result->status = read_plain(reader, result);
}

void load_graph_file(const char *path, load_result *result)
{
    std::FILE *file = std::fopen(path, "r");
    if (file == nullptr) {
        result->status = load_cannot_open;
        result->node_count = 0;
        result->edges = nullptr;
        result->detail[0] = '\0';
        return;
    }
    load_graph_stream(file, result);
    std::fclose(file);
}
