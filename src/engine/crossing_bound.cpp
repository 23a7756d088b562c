// The crossing-partition bound (see crossing_bound.h).
#include "crossing_bound.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "bipartite.h"
#include "clique_cover.h"

namespace {

// The greedy pass's record for a partition: each vertex's clique (0-based)
// in label, and with keep_classes the cliques as bitsets. apart(v), when
// `avoid` is set, is the P1 clique of v: a P2 clique takes no second vertex
// of a P1 clique it already meets.
struct labelling : clique_pass {
    labelling(const bit_rows &r, std::vector<int> &l, std::vector<bit_word> *keep, const std::vector<bit_word> *avoid_,
              const std::vector<int> *avoid_label_)
        : rows(r), label(l), classes(keep), avoid(avoid_), avoid_label(avoid_label_)
    {}

    void start(int k)
    {
        if (classes != nullptr)
            classes->resize(static_cast<std::size_t>(k) * rows.words(), 0);
    }

    void take(int v, int k)
    {
        if (classes != nullptr)
            bits_set(classes->data() + static_cast<std::size_t>(k - 1) * rows.words(), v);
        label[v] = k - 1;
    }

    const bit_word *apart(int v) const
    {
        if (avoid == nullptr)
            return nullptr;
        return avoid->data() + static_cast<std::size_t>((*avoid_label)[v]) * rows.words();
    }

    const bit_rows &rows;
    std::vector<int> &label;
    std::vector<bit_word> *classes;
    const std::vector<bit_word> *avoid;
    const std::vector<int> *avoid_label;
};

} // namespace

// The two partitions, over every vertex: a partition into cliques stays one
// on any subset, and on the whole graph the greedy passes find the long
// cliques (whole rows and columns) that a small subset would hide.
void crossing_bound::make_partitions()
{
    const int m = rows_.size();
    const int nw = rows_.words();
    first_.assign(m, -1);
    second_.assign(m, -1);
    node_bitset all(m);
    all.fill();
    std::vector<bit_word> u(nw), q(nw);
    std::vector<bit_word> classes; // P1's cliques as bitsets, for P2's pass
    labelling p1(rows_, first_, &classes, nullptr, nullptr);
    k1_ = greedy_cliques(rows_, all.data(), u.data(), q.data(), p1);
    labelling p2(rows_, second_, nullptr, &classes, &first_);
    k2_ = greedy_cliques(rows_, all.data(), u.data(), q.data(), p2);
}

int crossing_bound::bound(const bit_word *p, std::vector<int> &matched)
{
    if (first_.empty())
        make_partitions();
    const int m = rows_.size();
    const int k1 = k1_;
    const int k2 = k2_;
    // The bipartite graph: P1 cliques 0..k1-1, P2 cliques k1..k1+k2-1; by
    // way of each pair of cliques, some vertex the pair stands for.
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(k1 + k2));
    std::vector<std::pair<long long, int>> via;
    for (int v = 0; v < m; ++v)
        if (bits_test(p, v)) {
            lists[first_[v]].push_back(k1 + second_[v]);
            lists[k1 + second_[v]].push_back(first_[v]);
            via.push_back({static_cast<long long>(first_[v]) * (k1 + k2) + k1 + second_[v], v});
        }
    std::sort(via.begin(), via.end());
    csr_graph b;
    b.size = k1 + k2;
    b.start.assign(static_cast<std::size_t>(b.size) + 1, 0);
    for (int x = 0; x < b.size; ++x) {
        std::vector<int> &l = lists[x];
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
        b.adj.insert(b.adj.end(), l.begin(), l.end());
        b.start[x + 1] = static_cast<int>(b.adj.size());
    }
    std::vector<signed char> side(static_cast<std::size_t>(b.size), 1);
    std::fill(side.begin(), side.begin() + k1, 0);
    std::vector<int> mate;
    maximum_matching(b, side, mate);
    matched.clear();
    for (int x = 0; x < k1; ++x) {
        if (mate[x] < 0)
            continue;
        const long long key = static_cast<long long>(x) * (k1 + k2) + mate[x];
        matched.push_back(std::lower_bound(via.begin(), via.end(), std::make_pair(key, -1))->second);
    }
    return static_cast<int>(matched.size());
}
