/*
 * Turns the byte stream of a graph file into words and line numbers, and judges those words for
 * the format readers. Bytes are pulled through one fixed block: has_byte refills it once it is
 * spent, and the skipping and word functions ask it before touching a byte. Here only skip_space
 * steps over a line break, so the line count is kept there and the other functions stop in front
 * of the break. A word from read_word then goes to the check functions, which return true or hand
 * on the false of reject, its reason written.
 */
#include "text_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void reader_start(text_reader &reader, input_stream *source)
{
    reader.source = source;
    reader.pos = 0;
    reader.len = 0;
    reader.line = 1;
    reader.at_end = false;
    reader.failed = false;
}

bool has_byte(text_reader &reader)
{
    if (reader.pos < reader.len)
        return true;
    // Once the end is noted, the source is not asked again.
    if (reader.at_end)
        return false;
    reader.len = input_read(reader.source, reader.block, text_block_size);
    reader.pos = 0;
    if (reader.len == 0) {
        reader.at_end = true;
        // A read of no bytes means either the end or a failure; only the source's state tells them
        // apart.
        reader.failed = reader.source->state != input_end;
        return false;
    }
    return true;
}

bool has_bytes(text_reader &reader, size_t count)
{
    if (reader.len - reader.pos >= count)
        return true;
    // Moves the unread tail to the front so that the wanted bytes lie in one piece. With pos 65530
    // and len 65536, 6 bytes move and 65530 are free to fill. Pointers into the block taken before
    // this call no longer hold.
    std::memmove(reader.block, reader.block + reader.pos, reader.len - reader.pos);
    reader.len -= reader.pos;
    reader.pos = 0;
    while (reader.len < count && !reader.at_end) {
        size_t got = input_read(reader.source, reader.block + reader.len, text_block_size - reader.len);
        if (got == 0)
            break; // has_byte notes the end (or the failure) once the bytes held run out

        reader.len += got;
    }
    return reader.len >= count;
}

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

void skip_to_line_end(text_reader &reader)
{
    while (has_byte(reader)) {
        const unsigned char *from = reader.block + reader.pos;
        const void *end = std::memchr(from, '\n', reader.len - reader.pos);
        if (end != nullptr) {
            reader.pos += static_cast<size_t>(static_cast<const unsigned char *>(end) - from);
            return;
        }
        // No break in this block: marking it spent makes has_byte load the next, so a line may be
        // longer than a block.
        reader.pos = reader.len;
    }
}

bool skip_to_content(text_reader &reader, const char *comment_marks)
{
    for (;;) {
        skip_space(reader, false);
        if (!has_byte(reader))
            return false;
        // The strlen bound keeps the terminating zero out of the search, so a zero byte in the
        // file does not count as a comment mark.
        if (std::memchr(comment_marks, reader.block[reader.pos], std::strlen(comment_marks)) == nullptr)
            return true;
        skip_to_line_end(reader);
    }
}

namespace {

constexpr uint64_t int_max_magnitude = INT_MAX;
// Widened before adding, since INT_MAX + 1 would overflow an int.
constexpr uint64_t int_min_magnitude = uint64_t{INT_MAX} + 1;

// Fills the number fields of w from its sign and digits' value.
void set_number(word &w, bool well_formed, bool negative, uint64_t magnitude)
{
    w.is_number = well_formed;
    w.negative = well_formed && negative;
    w.magnitude = well_formed ? magnitude : 0;
    // The negative side reaches one further: -2147483648 is in range, 2147483648 is not.
    w.in_range = well_formed && magnitude <= (negative ? int_min_magnitude : int_max_magnitude);
    w.value = !w.in_range ? 0
        : negative        ? static_cast<int>(-static_cast<int64_t>(magnitude))
                          : static_cast<int>(magnitude);
}

} // namespace

bool read_word(text_reader &reader, word &w, bool same_line)
{
    skip_space(reader, same_line);
    // Only with same_line can a line break be left here. On false, w is untouched.
    if (!has_byte(reader) || reader.block[reader.pos] == '\n')
        return false;

    w.line = reader.line;

    // Fast path: the word ends inside the current block, as nearly all do.
    // from_chars does the digits; it takes no sign, so one is stepped over
    // first (and "+-1" stays malformed).
    const unsigned char *first = reader.block + reader.pos;
    const unsigned char *end = reader.block + reader.len;
    const unsigned char *last = first;
    while (last != end && !is_space(*last))
        ++last;
    // A word touching the block's end may go on in the next block, or be the last of a file
    // without a final line break; both take the slow path.
    if (last != end) {
        reader.pos += static_cast<size_t>(last - first);
        w.length = static_cast<size_t>(last - first);
        w.shown_length = std::min(w.length, shown_limit);
        std::memcpy(w.shown, first, w.shown_length);
        const bool negative = *first == '-';
        const char *digits = reinterpret_cast<const char *>(first) + (negative || *first == '+' ? 1 : 0);
        uint64_t magnitude = 0;
        auto [stop, error] = std::from_chars(digits, reinterpret_cast<const char *>(last), magnitude);
        // An overflowing number is still well formed, as from_chars steps over all its digits. The
        // error test is for a lone sign, where stop equals last although no digit was read.
        const bool well_formed = stop == reinterpret_cast<const char *>(last) && error != std::errc::invalid_argument;
        // from_chars leaves magnitude unchanged on overflow, so the ceiling is put in here, as the
        // slow path does.
        set_number(w, well_formed, negative, error == std::errc::result_out_of_range ? UINT64_MAX : magnitude);
        return true;
    }

    // Slow path, for a word that runs over the end of the block (and on
    // into later ones: it may be a million digits long). The magnitude is
    // held at UINT64_MAX once larger, so it never overflows however long the
    // digit run is.
    w.shown_length = 0;
    uint64_t magnitude = 0;
    bool negative = false;
    size_t digits = 0;
    size_t length = 0;
    bool well_formed = true;
    // has_byte may overwrite the block, so the bytes to show are copied as they pass.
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
            const unsigned d = static_cast<unsigned>(c - '0');
            // Tests before multiplying. At 1844674407370955161 a further 5 gives exactly
            // UINT64_MAX, while a further 6 would pass it and is held there.
            magnitude = magnitude > (UINT64_MAX - d) / 10 ? UINT64_MAX : magnitude * 10 + d;
        } else
            well_formed = false;
        ++length;
    }
    w.length = length;
    set_number(w, well_formed && digits > 0, negative, magnitude);
    return true;
}

bool word_is(const word &w, const char *text)
{
    size_t length = std::strlen(text);
    // Both lengths must agree: a word longer than shown_limit is held only in part and never
    // matches.
    return w.shown_length == length && w.length == length && std::memcmp(w.shown, text, length) == 0;
}

shown_text show(const word &w)
{
    // Zeroed, so an empty word gives an empty string. The text lives in the returned value, so
    // show(w).text is good only within the full expression that calls it.
    shown_text out{};
    size_t used = 0;
    for (size_t i = 0; i < w.shown_length; ++i) {
        unsigned char c = w.shown[i];
        int written = (c >= 0x20 && c < 0x7f) ? std::snprintf(out.text + used, sizeof out.text - used, "%c", c)
                                              : std::snprintf(out.text + used, sizeof out.text - used, "\\x%02X", c);
        if (written < 0 || static_cast<size_t>(written) >= sizeof out.text - used)
            break;
        used += static_cast<size_t>(written);
    }
    return out;
}

bool reject(load_result *result, const char *format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(result->detail, sizeof result->detail, format, arguments);
    va_end(arguments);
    return false;
}

bool check_number(const word &w, load_result *result)
{
    if (!w.is_number)
        return reject(result, "line %ld: '%s' is not a whole number", w.line, show(w).text);
    if (!w.in_range)
        return reject(result, "line %ld: %s is out of range", w.line, show(w).text);
    return true;
}

bool check_endpoint(const word &w, int n, load_result *result)
{
    if (!check_number(w, result))
        return false;
    // With n at 0 every node is refused.
    if (n >= 0 && (w.value < 1 || w.value > n))
        return reject(result, "line %ld: node %d is not in 1..%d", w.line, w.value, n);
    return true;
}

bool check_count(const word &w, const char *what, load_result *result)
{
    if (!check_number(w, result))
        return false;
    // "-0" passes, its value being 0.
    if (w.value < 0)
        return reject(result, "line %ld: %s %d is negative", w.line, what, w.value);
    return true;
}

bool check_wide_count(const word &w, const char *what, load_result *result)
{
    if (!w.is_number)
        return reject(result, "line %ld: '%s' is not a whole number", w.line, show(w).text);
    if (w.negative && w.magnitude != 0)
        return reject(result, "line %ld: %s %s is negative", w.line, what, show(w).text);
    // Judged by magnitude, as value is 0 for anything beyond an int. Numbers held at UINT64_MAX
    // fail here too.
    if (w.magnitude > INT64_MAX)
        return reject(result, "line %ld: %s is out of range", w.line, show(w).text);
    return true;
}

bool read_field(text_reader &reader, word &w, long line, const char *type, load_result *result)
{
    // The caller passes the line because w has none when no word was read.
    return read_word(reader, w, true) || reject(result, "line %ld: missing field on %s line", line, type);
}

bool check_line_end(text_reader &reader, const char *type, load_result *result)
{
    word extra{};
    return !read_word(reader, extra, true) ||
        reject(result, "line %ld: extra field '%s' on %s line", extra.line, show(extra).text, type);
}
