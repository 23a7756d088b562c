#include "odd_cycles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Vertices one search queues, and row entries it reads, at most: enough to
// reach depth 3 around a vertex of degree 4 (1 + 4 + 12 + 36 queued), and
// a bound on the work where the graph is denser.
constexpr std::size_t search_budget = 256;
constexpr int scan_budget = 2048;

// A hash of a cycle's sorted members, to add each cycle once. Two cycles
// with one hash lose the second, which only leaves the family smaller.
std::uint64_t cycle_hash(const std::vector<int> &sorted)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (int v : sorted) {
        h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdULL;
    }
    return h;
}

} // namespace

void append_odd_cycles(const csr_graph &g, int longest, std::vector<int> &first, std::vector<int> &members)
{
    const int depth_limit = (longest - 1) / 2;
    if (depth_limit < 2)
        return;
    std::vector<int> dist(at(g.size), -1), parent(at(g.size), -1), queue, a, b;
    // A vertex of a clique of three or more starts no search: the cliques
    // bound it already, and where most vertices are in triangles (social
    // networks' kernels) the searches cost more than their cycles gain
    // (email-Enron's third class 8 % slower with a search from every
    // vertex). A graph with as many such vertices as others gets no cycles
    // at all: there the cycles of the few changed the steps' path more than
    // the bound (7,402 branch nodes against 7,213 on that class).
    std::vector<unsigned char> in_triangle(at(g.size), 0);
    int in_triangles = 0;
    for (std::size_t k = 0; k + 1 < first.size(); ++k)
        if (first[k + 1] - first[k] >= 3)
            for (int i = first[k]; i < first[k + 1]; ++i) {
                in_triangles += in_triangle[at(members[at(i)])] == 0;
                in_triangle[at(members[at(i)])] = 1;
            }
    if (2 * in_triangles >= g.size)
        return;
    std::unordered_set<std::uint64_t> added;
    for (int s = 0; s < g.size; ++s) {
        if (in_triangle[at(s)])
            continue;
        queue.assign(1, s);
        dist[at(s)] = 0;
        bool closed = false;
        int scans = 0;
        for (std::size_t i = 0; i < queue.size() && !closed && scans < scan_budget; ++i) {
            const int x = queue[i];
            if (dist[at(x)] > depth_limit)
                break;
            scans += static_cast<int>(g.end(x) - g.begin(x));
            for (const int *u = g.begin(x); u != g.end(x) && !closed; ++u) {
                if (dist[at(*u)] < 0) {
                    if (dist[at(x)] < depth_limit && queue.size() < search_budget) {
                        dist[at(*u)] = dist[at(x)] + 1;
                        parent[at(*u)] = x;
                        queue.push_back(*u);
                    }
                    continue;
                }
                // x and u at the same distance, each edge seen from its
                // smaller end: the paths up from both meet first at their
                // deepest common ancestor, and with the edge close a cycle
                // of 2 (d - its depth) + 1 vertices.
                if (dist[at(*u)] != dist[at(x)] || *u < x)
                    continue;
                a.assign(1, x);
                b.assign(1, *u);
                while (a.back() != b.back()) {
                    a.push_back(parent[at(a.back())]);
                    b.push_back(parent[at(b.back())]);
                }
                b.pop_back(); // the common ancestor, once
                if (a.size() + b.size() < 5)
                    continue; // a triangle, away from s: the cliques cover it
                a.insert(a.end(), b.begin(), b.end());
                std::sort(a.begin(), a.end());
                if (added.insert(cycle_hash(a)).second) {
                    members.insert(members.end(), a.begin(), a.end());
                    first.push_back(static_cast<int>(members.size()));
                }
                closed = true;
            }
        }
        for (int x : queue)
            dist[at(x)] = -1;
    }
}
