// The bitset search's whole-class tie-break (see dense_walk.h). Nodes are
// decided in node-number order. With a chosen prefix P, the enumeration
// prefers "include" when |P| is even and "exclude" when it is odd, so the
// preferred branch is taken iff a set of size alpha still exists after it. A
// witness (a size-alpha set consistent with every decision so far) answers
// most of these questions for free; the rest are decision queries "is there
// an independent set of size >= t?". A query is first tried by growing the
// old witness along augmenting paths (cheap, and it settles most "yes"
// answers on row-and-column graphs), then answered by the search. Only the
// decisions follow the fixed order; the queries are pure size questions, so
// their reductions, forced nodes and branching order cannot change which set
// wins.
#include "dense_walk.h"

#include <vector>

#include "dense_search.h"
#include "progress.h"
#include "work_sharing.h"

namespace {

// The crossing bound is tried on a graph's first questions; where none of
// them gets an answer from it, the graph has no crossing structure (random
// graphs: the second partition is mostly single nodes), and it is not tried
// again there.
constexpr int crossing_trial = 8;

} // namespace

dense_walk::dense_walk(searcher &s)
    : s_(s), rows_(s.rows()), crossing_(s.rows()), u_(s.rows().words()), q_(s.rows().words())
{}

// Whether p holds an independent set of size >= t; if so, found gets one of
// exactly t members (t never exceeds the true maximum here).
bool dense_walk::query(const bit_word *p, int t, std::vector<int> &found)
{
    found.clear();
    if (t <= 0)
        return true;
    // A greedy clique cover settles most "no" answers for the price of one
    // pass. Past it, the crossing bound proves "no" outright, and on graphs
    // where it is exact its matching often is a set of t independent
    // vertices already; it costs a matching per question, and on most
    // graphs of the ladder the search below answers at its root anyway.
    if (cover_bound(rows_, p, u_.data(), q_.data()) < t)
        return false;
    if (crossing_answers_ > 0 || crossing_tries_ < crossing_trial) {
        ++crossing_tries_;
        std::vector<int> matched;
        if (crossing_.bound(p, matched) < t) {
            ++crossing_answers_;
            return false;
        }
        if (static_cast<int>(matched.size()) >= t) {
            bool independent = true;
            node_bitset chosen(rows_.size());
            for (int v : matched) {
                if (bits_intersect(rows_.row(v), chosen.data(), rows_.words())) {
                    independent = false;
                    break;
                }
                chosen.set(v);
            }
            if (independent) {
                ++crossing_answers_;
                found.assign(matched.begin(), matched.begin() + t);
                return true;
            }
        }
    }
    std::vector<int> buf(rows_.size());
    bits_copy(s_.lv(0).p.data(), p, rows_.words());
    search_context c = search_context::for_question(t, buf.data());
    s_.set_top(0);
    run_search(s_, 0, c);
    if (c.best < t)
        return false;
    found.assign(buf.begin(), buf.begin() + c.best);
    return true;
}

// Tries to answer a "yes" decision query cheaply: starting from the old
// witness cut down to p, grows it by augmenting paths x1..xk (witness nodes)
// joined by outside nodes y0..yk, where y0's only witness neighbour is x1,
// yi's are xi and x(i+1), and yk's is xk; swapping the x's for the y's adds
// one member (on line graphs of bipartite graphs these are exactly the
// augmenting paths of the matching). Every result is checked to be
// independent before use. True, with found holding t members, on success;
// false says nothing.
bool dense_walk::repair(const node_bitset &p, const node_bitset &witness, int t, std::vector<int> &found)
{
    const int m = rows_.size();
    const int nw = rows_.words();
    node_bitset w = witness;
    w &= p;
    int size = w.count();
    // Per outside node: its witness neighbours when there are at most two.
    std::vector<int> t1(m), t2(m), parent_x(m), parent_y(m), start_y(m), queue;
    std::vector<int> path_y;
    while (size < t) {
        bool grown = false;
        std::vector<std::vector<int>> tight_one(m); // x -> outside nodes tied to x alone
        for (int y = p.first(); y >= 0; y = p.next(y + 1)) {
            if (w.test(y))
                continue;
            const bit_word *a = rows_.row(y);
            int k = 0;
            t1[y] = t2[y] = -1;
            for (int x = 0; x < nw && k <= 2; ++x) {
                bit_word b = a[x] & w.data()[x];
                while (b && k <= 2) {
                    int u = x * 64 + std::countr_zero(b);
                    b &= b - 1;
                    (k == 0 ? t1[y] : t2[y]) = u;
                    ++k;
                }
            }
            if (k == 0) { // free: add it directly
                w.set(y);
                ++size;
                grown = true;
                break;
            }
            if (k > 2)
                t1[y] = t2[y] = -1;
            if (k == 1)
                tight_one[t1[y]].push_back(y);
        }
        if (grown)
            continue;
        // Breadth-first over witness nodes from every x with a node tied to
        // it alone; an x reached with another such node (not adjacent to the
        // path's nodes) closes a path.
        std::vector<std::vector<int>> via2(m);
        for (int y = p.first(); y >= 0; y = p.next(y + 1))
            if (!w.test(y) && t2[y] >= 0) {
                via2[t1[y]].push_back(y);
                via2[t2[y]].push_back(y);
            }
        std::fill(parent_x.begin(), parent_x.end(), -2);
        queue.clear();
        for (int x = 0; x < m; ++x)
            if (!tight_one[x].empty()) {
                parent_x[x] = -1;
                start_y[x] = tight_one[x][0];
                queue.push_back(x);
            }
        for (std::size_t qi = 0; qi < queue.size() && !grown; ++qi) {
            int x = queue[qi];
            for (int y_end : tight_one[x]) {
                if (y_end == start_y[x])
                    continue;
                // Collect the path's outside nodes and check independence.
                path_y.assign(1, y_end);
                for (int cur = x; parent_x[cur] >= 0; cur = parent_x[cur])
                    path_y.push_back(parent_y[cur]);
                path_y.push_back(start_y[x]);
                bool ok = true;
                for (std::size_t i = 0; ok && i < path_y.size(); ++i)
                    for (std::size_t j = i + 1; ok && j < path_y.size(); ++j)
                        ok = path_y[i] != path_y[j] && !bits_test(rows_.row(path_y[i]), path_y[j]);
                if (!ok)
                    continue;
                for (int cur = x;; cur = parent_x[cur]) {
                    w.reset(cur);
                    if (parent_x[cur] < 0)
                        break;
                }
                for (int y : path_y)
                    w.set(y);
                ++size;
                grown = true;
                break;
            }
            if (grown)
                break;
            for (int y : via2[x]) {
                int nx = t1[y] == x ? t2[y] : t1[y];
                if (parent_x[nx] != -2)
                    continue;
                parent_x[nx] = x;
                parent_y[nx] = y;
                start_y[nx] = start_y[x];
                queue.push_back(nx);
            }
        }
        if (!grown)
            return false;
    }
    // The whole set is checked again, so a slip above can cost time but
    // never a wrong answer.
    found.clear();
    for (int y = w.first(); y >= 0; y = w.next(y + 1)) {
        if (!p.test(y) || bits_intersect(rows_.row(y), w.data(), nw))
            return false;
        found.push_back(y);
    }
    return static_cast<int>(found.size()) == t;
}

int dense_walk::first_met(int size_limit, unsigned char *chosen, const std::vector<int> *maximum_set,
                          std::vector<int> *found_maximum, const std::vector<int> *start)
{
    const int n = rows_.size();
    const int nw = rows_.words();
    for (int v = 0; v < n; ++v)
        chosen[v] = 0;
    if (n == 0)
        return 0;
    if (size_limit < 1 || size_limit > n)
        size_limit = n;

    // Phase 1: alpha, starting from the greedy set, unless the caller knows
    // a maximum set already.
    std::vector<int> buf;
    int alpha;
    if (maximum_set != nullptr) {
        for (int v : *maximum_set)
            buf.push_back(rows_.pos_of(v));
        alpha = static_cast<int>(buf.size());
    } else {
        int g = greedy_independent_set(rows_, buf);
        if (start != nullptr && static_cast<int>(start->size()) > g) {
            buf.clear();
            for (int v : *start)
                buf.push_back(rows_.pos_of(v));
            g = static_cast<int>(buf.size());
        }
        buf.resize(n);
        search_context c = search_context::for_class(g, size_limit, buf.data());
        progress_size(g);
        if (size_budget > 0)
            s_.node_limit = size_budget;
        try {
            if (g < size_limit)
                search_all(s_, c);
        } catch (const dense_budget_exceeded &) {
            throw dense_size_budget_exceeded{};
        }
        s_.node_limit = -1;
        alpha = c.best;
    }
    size_nodes = s_.nodes;
    if (found_maximum != nullptr) {
        found_maximum->clear();
        for (int i = 0; i < alpha; ++i)
            found_maximum->push_back(rows_.node_of(buf[i]));
    }
    // The node budget is for the tie-break alone.
    if (tie_break_budget > 0)
        s_.node_limit = s_.nodes + tie_break_budget;

    node_bitset witness(n);
    for (int i = 0; i < alpha; ++i)
        witness.set(buf[i]);

    // Phase 2: decide the nodes in number order. Invariants: r holds the
    // undecided candidates with no neighbour in `taken`; the witness is an
    // independent set of size alpha containing `taken` and otherwise inside r.
    node_bitset r(n);
    r.fill();
    node_bitset taken(n);
    node_bitset trial(n);
    std::vector<int> found;
    int size = 0;
    for (int node = 0; node < n && size < alpha; ++node) {
        int v = rows_.pos_of(node);
        if (!r.test(v))
            continue;
        const bool want_in = size % 2 == 0;
        const bit_word *a = rows_.row(v);
        bool in;
        if (!bits_intersect(a, r.data(), nw)) {
            in = true; // no neighbour left: every maximum set here holds v
        } else if (witness.test(v) == want_in) {
            in = want_in;
        } else {
            trial = r;
            trial.reset(v);
            int t = alpha - size;
            if (want_in) {
                for (int x = 0; x < nw; ++x)
                    trial.data()[x] &= ~a[x];
                --t;
            }
            ++order_queries;
            if (repair(trial, witness, t, found) || query(trial.data(), t, found)) {
                in = want_in;
                witness = taken;
                if (in)
                    witness.set(v);
                for (int u : found)
                    witness.set(u);
            } else {
                in = !want_in;
            }
        }
        r.reset(v);
        if (in) {
            taken.set(v);
            ++size;
            for (int x = 0; x < nw; ++x)
                r.data()[x] &= ~a[x];
        }
    }
    for (int v = taken.first(); v >= 0; v = taken.next(v + 1))
        chosen[rows_.node_of(v)] = 1;
    return size;
}
