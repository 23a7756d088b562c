// The reference reader for the plain format (plain_reference.h): words
// split on C's white space, the node count and the pairs checked one by one,
// and the failure reasons' shapes.
#include "plain_reference.h"

#include <climits>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format_references.h"

namespace {

constexpr size_t shown_limit = 32; // bytes of a word quoted in a failure reason

bool c_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct ref_word {
    long line;
    std::string_view text;
};

std::vector<ref_word> split_words(std::string_view bytes)
{
    std::vector<ref_word> words;
    long line = 1;
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c_space(c)) {
            line += c == '\n';
            ++i;
            continue;
        }
        size_t start = i;
        while (i < bytes.size() && !c_space(static_cast<unsigned char>(bytes[i])))
            ++i;
        words.push_back({line, bytes.substr(start, i - start)});
    }
    return words;
}

// A word as failure reasons quote it: its first bytes, those outside printable
// ASCII as \xHH.
std::string shown(std::string_view word)
{
    std::string out;
    for (size_t i = 0; i < word.size() && i < shown_limit; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

enum class number_form { malformed, out_of_range, ok };

// An optional sign, then one or more decimal digits, and nothing else; ok when
// the value fits a signed 32-bit int.
number_form parse_number(std::string_view word, int &value)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == word.size())
        return number_form::malformed;
    long long magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return number_form::malformed;
        // Saturates just above 2^31 so any number of digits is safe.
        magnitude = std::min(magnitude * 10 + (word[i] - '0'), 1LL << 32);
    }
    long long signed_value = negative ? -magnitude : magnitude;
    if (signed_value < INT_MIN || signed_value > INT_MAX)
        return number_form::out_of_range;
    value = static_cast<int>(signed_value);
    return number_form::ok;
}

// The number check of a word; fills the reason on failure.
bool ref_number(const ref_word &w, int &value, std::string &detail)
{
    switch (parse_number(w.text, value)) {
    case number_form::malformed:
        detail = "line " + std::to_string(w.line) + ": '" + shown(w.text) + "' is not a whole number";
        return false;
    case number_form::out_of_range:
        detail = "line " + std::to_string(w.line) + ": " + shown(w.text) + " is out of range";
        return false;
    case number_form::ok:
        break;
    }
    return true;
}

bool ref_endpoint(const ref_word &w, int n, int &value, std::string &detail)
{
    if (!ref_number(w, value, detail))
        return false;
    if (n >= 0 && (value < 1 || value > n)) {
        detail =
            "line " + std::to_string(w.line) + ": node " + std::to_string(value) + " is not in 1.." + std::to_string(n);
        return false;
    }
    return true;
}

// Takes a quoted word up to the given terminator (the last occurrence, since
// the word itself may contain it).
bool take_word_until(std::string_view &s, std::string_view terminator, std::string_view &word)
{
    if (s.size() < terminator.size() || s.substr(s.size() - terminator.size()) != terminator)
        return false;
    word = s.substr(0, s.size() - terminator.size());
    s = {};
    return quoted_word_ok(word);
}

} // namespace

// Reads a plain-format file: the node count, then pairs; an unordered pair
// seen before is dropped.
reference_load read_plain_reference(std::string_view bytes)
{
    reference_load r;
    std::vector<ref_word> words = split_words(bytes);
    if (words.empty()) {
        r.detail = "no node count";
        return r;
    }
    if (!ref_number(words[0], r.n, r.detail))
        return r;
    std::vector<std::pair<int, int>> seen;
    for (size_t i = 1; i < words.size(); i += 2) {
        int a = 0;
        int b = 0;
        if (!ref_endpoint(words[i], r.n, a, r.detail))
            return r;
        if (i + 1 == words.size()) {
            r.detail = "line " + std::to_string(words[i].line) + ": edge has only one node";
            return r;
        }
        if (!ref_endpoint(words[i + 1], r.n, b, r.detail))
            return r;
        std::pair<int, int> key = a < b ? std::pair{a, b} : std::pair{b, a};
        bool repeated = false;
        for (const auto &s : seen)
            repeated = repeated || s == key;
        if (!repeated) {
            seen.push_back(key);
            r.edges.emplace_back(a, b);
        }
    }
    r.ok = true;
    return r;
}

// True when detail is one of the documented failure reasons, with a line
// number that exists in a file of `lines` lines (any line when lines is 0:
// the unpacked text is not known).
bool detail_well_formed(std::string_view d, long lines)
{
    if (d == "no node count" || d == "no 'p' line" || format_reason_well_formed(d, lines))
        return true;
    long long line = 0;
    if (!take(d, "line ") || !take_int(d, line) || line < 1 || (lines > 0 && line > lines) || !take(d, ": "))
        return false;
    if (d == "edge has only one node" || d == "edge before the 'p' line" || d == "second 'p' line" ||
        d == "missing field on 'p' line" || d == "missing field on 'e' line")
        return true;
    std::string_view word;
    std::string_view rest = d;
    if (take(rest, "'") && take_word_until(rest, "' is not a whole number", word))
        return true;
    rest = d;
    if (take(rest, "unknown line type '") && take_word_until(rest, "'", word))
        return true;
    rest = d;
    if (take(rest, "unknown format '") && take_word_until(rest, "' on 'p' line", word))
        return true;
    rest = d;
    if (take(rest, "extra field '") &&
        (take_word_until(rest, "' on 'e' line", word) || take_word_until(rest, "' on 'p' line", word)))
        return true;
    rest = d;
    long long v = 0;
    long long n = 0;
    if (take(rest, "node count ") && take_int(rest, v) && v < 0 && rest == " is negative")
        return true;
    rest = d;
    if (take(rest, "node ") && take_int(rest, v) && take(rest, " is not in 1..") && take_int(rest, n) && rest.empty() &&
        n >= 0 && (v < 1 || v > n))
        return true;
    rest = d;
    if (take_word_until(rest, " is out of range", word))
        return true;
    return false;
}
