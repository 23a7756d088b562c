// The fuzz target's reference reader for the plain format, written from the
// README's description alone and sharing nothing with the program's reader:
// whether a file is accepted, the graph it gives, and the shapes a refusal's
// reason may take.
#ifndef HUEWEAVER_FUZZ_PLAIN_REFERENCE_H
#define HUEWEAVER_FUZZ_PLAIN_REFERENCE_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A graph's edges as node pairs (1..n), in the order a file gives them.
using edge_pairs = std::vector<std::pair<int, int>>;

struct reference_load {
    bool ok = false;
    int n = 0;
    edge_pairs edges;
    std::string detail; // the refusal's reason when !ok
};

// Reads a plain-format file: the node count, then pairs; an unordered pair
// seen before is dropped.
reference_load read_plain_reference(std::string_view bytes);

// True when d is one of the documented failure reasons, with a line number
// that exists in a file of `lines` lines (any line when lines is 0: the
// unpacked text is not known).
bool detail_well_formed(std::string_view d, long lines);

#endif
