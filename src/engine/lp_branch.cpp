// The branch and bound on the clique LP (lp_branch.h). One node:
//
//  1. Solve the LP with the node's vertices fixed at zero, on from the
//     basis the last node left (the dual simplex drives newly fixed
//     variables out; lp_tableau.h). The tableau holds only the cliques
//     near binding: after the solve, every clique out of it that x
//     violates comes back and the LP is solved on, until none does; after
//     the node's choice, rows whose slack is basic at drop_slack or more
//     leave (each vertex stays in some row). That is the LP over every
//     clique, a sixth of the rows at a time (le450_25c: 174 of 1,097 tight
//     at the root), and a pivot's time goes with the rows.
//  2. Bound: the duals y of the clique rows, by clique_lp.h's inequality
//     with the fixed vertices outside every set, give for every
//     independent set S of the free vertices
//         |S| <= sum_K y_K + sum over free v of max(0, 1 - cover_v)
//                - sum over v in S of max(0, cover_v - 1),
//     cover_v being the sum of y_K over the cliques holding v. That holds
//     for any y >= 0, so rounding, a pivot cap or a stale basis only weaken
//     it. The node is closed when the bound is below the size to beat.
//  3. Reduced-cost fixing (the same inequality, vertex by vertex): a free
//     vertex v whose sets are bounded below the size to beat by
//     bound - max(0, cover_v - 1) is fixed at zero for the whole subtree.
//  4. When the LP's x is integral on the free vertices, its ones are a set
//     (checked against g's edges, not taken from the LP); it is kept when
//     larger than the best, and the node must then be closed by its bound,
//     which it is whenever the LP was solved exactly. A node that is not
//     (rounding) ends the search undecided.
//  5. Otherwise branch on the fractional vertex of largest
//     min(x, 1 - x) times its degree (the lowest number among equals):
//     first with it in (its free neighbours fixed at zero), then with it
//     out (it fixed at zero). Taking in a vertex of many neighbours fixes
//     many variables, so both children move the LP. Measured on the whole
//     graphs' "nothing beats alpha" (nodes): le450_15a 183 nearest 1/2,
//     141 this way; le450_25c 671 and 351; nearest 1 took 5,313 and 5,431.
//
// Every path fixes at least one more vertex per level, so the depth is at
// most the vertices; the fixings of a node are undone as it returns, and
// the tableau's basis goes on from wherever the last node left it.
//
// On several threads each has a tableau of its own (a copy of the root's
// once its slack rows have left: about 200 rows, under 1 MB on the le450
// graphs) and they share the best size, the node count and a work_queue
// (work_queue.h). A subtree is a list of vertices fixed at zero: a thread
// that waits gets the second child ("out") of the shallowest branch node on
// another thread's path whose first child is still under way, with every
// fixing made on that path down to it (reduced-cost ones included: they
// stay valid as the best only grows), and solves its LP from its own basis.
// The answer is the same size on any number of threads; only which set of
// it, and whether a budget runs out, may differ.
#include "lp_branch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <optional>

#include "parallel.h"
#include "work_queue.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// What a bound must fall below the size to beat by to close a node, as in
// the root LP's fixing (exact_lp_fixing.cpp): rounding errors are far
// smaller.
constexpr double margin = 1e-7;

// x within this of 0 or 1 counts as integral.
constexpr double integral_within = 1e-6;

// A row whose slack is basic at this value or more leaves the tableau
// (step 1). "Nothing beats alpha" on the whole graphs, one thread, every
// row kept against this: le450_15a 1.81 against 0.75 s (141 and 139
// nodes), le450_25c 6.36 against 1.81 s (351 and 349 nodes); 0.05 and 0.2
// gave the same within 5 %, 0.5 was slower (1.00 and 2.40 s).
constexpr double drop_slack = 0.1;

// A subtree handed from one thread to another: the vertices fixed at zero.
using subtree = std::vector<int>;

// What the threads of one branch and bound share. best only grows, and
// best_set (under lock) is a set of g of size best once best > lower;
// nodes only grows; gave_up and reached only become true.
struct lp_shared {
    lp_shared(const csr_graph &graph, const std::vector<std::vector<int>> &cliques, int lower, int stop, long long b,
              work_queue<subtree> *q)
        : g(graph), rows(cliques), stop_at(stop), budget(b), queue(q), best(lower)
    {}

    // Keeps `set` (checked independent) when it beats the best.
    void offer(const std::vector<int> &set)
    {
        const std::lock_guard<std::mutex> hold(lock);
        const int size = static_cast<int>(set.size());
        if (size <= best.load(std::memory_order_relaxed))
            return;
        best_set = set;
        best.store(size, std::memory_order_relaxed);
        if (stop_at >= 1 && size >= stop_at)
            finish(reached);
    }

    // Ends the search: it reached stop_at, or gave up.
    void finish(std::atomic<bool> &why)
    {
        why.store(true, std::memory_order_relaxed);
        if (queue != nullptr)
            queue->stop();
    }

    bool stopped() const { return gave_up.load(std::memory_order_relaxed) || reached.load(std::memory_order_relaxed); }

    const csr_graph &g;
    const std::vector<std::vector<int>> &rows;
    const int stop_at;
    const long long budget;
    work_queue<subtree> *queue; // null on one thread
    std::atomic<int> best;
    std::atomic<long long> nodes{0};
    std::atomic<long long> handed_over{0};
    std::atomic<bool> gave_up{false};
    std::atomic<bool> reached{false};
    std::mutex lock;
    std::vector<int> best_set;
};

// One thread's search, on a tableau of its own.
class lp_search {
public:
    lp_search(lp_shared &shared, lp_tableau &tab, std::vector<int> &more_ids)
        : s_(shared), g_(shared.g), tab_(tab), rows_(shared.rows), cover_(at(g_.size)), in_set_(at(g_.size), 0),
          more_ids_(more_ids), active_(rows_.size(), -1), count_(at(g_.size), 0)
    {
        for (int k = 0; k < tab_.added(); ++k)
            if (tab_.holds(k)) {
                const int c = clique_of(k);
                active_[at(c)] = k;
                for (int v : rows_[at(c)])
                    ++count_[at(v)];
            }
        drop_slack_rows();
    }

    // Searches the subtree with `fixed` at zero (the whole tree when it is
    // empty), from wherever the last subtree left the tableau, which it
    // leaves with nothing fixed.
    void run(const subtree &fixed)
    {
        // Back to the root's optimum first, so that the fixings' dual
        // simplex starts from a dual feasible basis (no pivot at the root
        // itself, which clique_lp left solved).
        tab_.solve();
        for (int v : fixed)
            fix(v);
        node();
        release_to(0);
    }

private:
    // The clique of rows_ that tableau row k holds.
    int clique_of(int k) const
    {
        const int first = static_cast<int>(rows_.size());
        return k < first ? k : more_ids_[at(k - first)];
    }

    // Rows of the tableau whose slack is basic and far from zero leave it
    // (each vertex kept in one row at least, so that every x stays bounded).
    void drop_slack_rows()
    {
        for (int i = tab_.rows() - 1; i >= 0; --i) {
            const int k = tab_.slack_row(i);
            if (k < 0 || tab_.value(i) < drop_slack)
                continue;
            const int c = clique_of(k);
            bool kept_elsewhere = true;
            for (int v : rows_[at(c)])
                kept_elsewhere = kept_elsewhere && count_[at(v)] >= 2;
            if (!kept_elsewhere)
                continue;
            tab_.drop_row(i);
            active_[at(c)] = -1;
            for (int v : rows_[at(c)])
                --count_[at(v)];
        }
    }

    // Cliques out of the tableau that x violates come back into it, and the
    // LP is solved on, until none is violated. Row ids are not reused, so
    // the duals grow by one per clique brought back: about 30 per node, so
    // 63,401 ids after le450_25d's 2,000 nodes, with 225 rows held.
    void restore_violated()
    {
        for (;;) {
            tab_.primal(x_);
            int added = 0;
            for (std::size_t c = 0; c < rows_.size(); ++c) {
                if (active_[c] >= 0)
                    continue;
                double sum = 0;
                for (int v : rows_[c])
                    sum += x_[at(v)];
                if (sum <= 1 + 1e-7)
                    continue;
                tab_.add_row(rows_[c], 1.0 + 1e-7 + 9e-7 * static_cast<double>((c * 2654435761u) % 1000) / 1000.0);
                more_ids_.push_back(static_cast<int>(c));
                active_[c] = tab_.added() - 1;
                for (int v : rows_[c])
                    ++count_[at(v)];
                ++added;
            }
            if (added == 0)
                return;
            tab_.solve();
        }
    }

    // Step 2's bound for the current basis; leaves cover_ filled.
    double bound()
    {
        tab_.duals(y_);
        std::fill(cover_.begin(), cover_.end(), 0.0);
        double b = 0;
        for (std::size_t r = 0; r < y_.size(); ++r) {
            const double w = std::max(0.0, y_[r]);
            if (w == 0.0)
                continue;
            b += w;
            for (int v : rows_[at(clique_of(static_cast<int>(r)))])
                cover_[at(v)] += w;
        }
        for (int v = 0; v < g_.size; ++v)
            if (!tab_.fixed(v))
                b += std::max(0.0, 1.0 - cover_[at(v)]);
        return b;
    }

    // Whether `set` is independent in g.
    bool independent(const std::vector<int> &set)
    {
        for (int v : set)
            in_set_[at(v)] = 1;
        bool ok = true;
        for (int v : set)
            for (const int *u = g_.begin(v); u != g_.end(v) && ok; ++u)
                ok = in_set_[at(*u)] == 0;
        for (int v : set)
            in_set_[at(v)] = 0;
        return ok;
    }

    // Fixes v at zero (v free), noted on fixed_ so that a subtree handed
    // over can say what its path fixed.
    void fix(int v)
    {
        tab_.fix_zero(v);
        fixed_.push_back(v);
    }

    // Releases the fixings made since fixed_ held `mark` of them.
    void release_to(std::size_t mark)
    {
        while (fixed_.size() > mark) {
            tab_.release(fixed_.back());
            fixed_.pop_back();
        }
    }

    // The size to beat by the node's bound.
    double need() const { return s_.best.load(std::memory_order_relaxed) + 1 - margin; }

    // Steps 1 to 5 for the current fixings, which it leaves as it found them.
    void node()
    {
        if (s_.stopped())
            return;
        if (s_.nodes.fetch_add(1, std::memory_order_relaxed) >= s_.budget) {
            s_.finish(s_.gave_up);
            return;
        }
        if (s_.queue != nullptr && s_.queue->wanted())
            hand_over();
        tab_.solve();
        restore_violated();
        const double b = bound();
        const double bar = need();
        if (b < bar)
            return;
        const std::size_t mark = fixed_.size();
        for (int v = 0; v < g_.size; ++v)
            if (!tab_.fixed(v) && b - std::max(0.0, cover_[at(v)] - 1.0) < bar)
                fix(v);
        const int v = branch_vertex();
        drop_slack_rows();
        if (v < 0) {
            settle_integral(b);
        } else {
            const std::size_t depth = pending_.size();
            pending_.push_back({fixed_.size(), v});
            for (const int *u = g_.begin(v); u != g_.end(v); ++u)
                if (!tab_.fixed(*u))
                    fix(*u);
            node();
            release_to(pending_[depth].mark);
            const bool handed_over = pending_[depth].vertex < 0;
            pending_.pop_back();
            if (!s_.stopped() && !handed_over) {
                // Back to this node's optimum before fixing v, so that the
                // dual simplex starts from a dual feasible basis.
                tab_.solve();
                fix(v);
                node();
            }
        }
        release_to(mark);
    }

    // Hands the shallowest second child still to come on this thread's
    // path to a thread that waits.
    void hand_over()
    {
        for (second_child &p : pending_)
            if (p.vertex >= 0) {
                subtree item(fixed_.begin(), fixed_.begin() + static_cast<std::ptrdiff_t>(p.mark));
                item.push_back(p.vertex);
                s_.queue->put(std::move(item));
                s_.handed_over.fetch_add(1, std::memory_order_relaxed);
                p.vertex = -1;
                return;
            }
    }

    // Step 5's choice for the current x, or -1 when x is integral on the
    // free vertices (ones_ then holds its ones).
    int branch_vertex()
    {
        tab_.primal(x_);
        ones_.clear();
        int pick = -1;
        double most = 0;
        for (int v = 0; v < g_.size; ++v) {
            if (tab_.fixed(v))
                continue;
            const double f = x_[at(v)];
            if (f > 1 - integral_within) {
                ones_.push_back(v);
            } else if (f > integral_within) {
                const double key = std::min(f, 1 - f) * static_cast<double>(g_.end(v) - g_.begin(v));
                if (pick < 0 || key > most) {
                    most = key;
                    pick = v;
                }
            }
        }
        return pick;
    }

    // Step 4, the node's bound being b.
    void settle_integral(double b)
    {
        if (static_cast<int>(ones_.size()) > s_.best.load(std::memory_order_relaxed) && independent(ones_))
            s_.offer(ones_);
        if (!s_.reached.load(std::memory_order_relaxed) && b >= need())
            s_.finish(s_.gave_up);
    }

    // A branch node on this thread's path whose first child is under way:
    // its second child fixes `vertex` (-1 once handed over) on top of the
    // first `mark` fixings of fixed_.
    struct second_child {
        std::size_t mark;
        int vertex;
    };

    lp_shared &s_;
    const csr_graph &g_;
    lp_tableau &tab_;
    const std::vector<std::vector<int>> &rows_;
    // Scratch of one node at a time.
    std::vector<double> x_, y_, cover_;
    std::vector<int> ones_;
    std::vector<unsigned char> in_set_;
    std::vector<int> &more_ids_;
    std::vector<int> active_; // per clique of rows_: its row id in the tableau, or -1
    std::vector<int> count_;  // per vertex: the cliques in the tableau holding it
    std::vector<int> fixed_;  // the vertices fixed at zero, in the order fixed
    std::vector<second_child> pending_;
};

} // namespace

int lp_branch_maximum(const csr_graph &g, clique_lp_model &model, int lower, int stop_at, long long node_budget,
                      std::vector<int> &out, lp_branch_stats &stats, int threads, bool every_node)
{
    out.clear();
    threads = inside_parallel_work() ? 1 : std::max(1, threads);
    work_queue<subtree> queue(0, every_node);
    lp_shared shared(g, model.rows, lower, stop_at, node_budget, threads > 1 ? &queue : nullptr);
    lp_search first(shared, model.tableau, model.more_ids);
    if (threads == 1) {
        first.run(subtree());
    } else {
        // The others' tableaux are copies of the first's once its slack
        // rows have left, made before any thread changes it.
        std::vector<lp_tableau> tableaux(static_cast<std::size_t>(threads - 1), model.tableau);
        std::vector<std::vector<int>> ids(static_cast<std::size_t>(threads - 1), model.more_ids);
        queue.put(subtree());
        parallel_for_each(threads, threads, [&](int i) {
            try {
                std::optional<lp_search> own;
                lp_search &search = i == 0 ? first : own.emplace(shared, tableaux[at(i - 1)], ids[at(i - 1)]);
                subtree item;
                while (queue.take(item)) {
                    search.run(item);
                    queue.ended();
                }
            } catch (...) {
                shared.finish(shared.gave_up);
                throw;
            }
        });
    }
    stats.nodes += std::min(shared.nodes.load(), node_budget);
    stats.handed_over += shared.handed_over.load();
    if (shared.gave_up.load())
        return -1;
    if (shared.best.load() <= lower)
        return lower;
    out.swap(shared.best_set);
    return static_cast<int>(out.size());
}
