#include "lp_tableau.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Reduced costs below this don't enter, pivot elements below it aren't
// used, right-hand sides above its negative count as feasible.
constexpr double tolerance = 1e-9;

// Pivots per solve at most, per row and column: a guard against cycling,
// which the perturbed right-hand sides make unlikely.
constexpr long long pivots_per_line = 20;

// One step of a wait on another thread: a pause instruction, and now and
// then the processor given up, so that a thread waiting on a machine with
// fewer free cores than threads lets the one it waits for run.
void spin(int &count)
{
    if (++count % 1024 == 0) {
        std::this_thread::yield();
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

// The threads of one solve. A pivot's rows are taken chunk by chunk from
// a shared counter by the caller and every helper that has joined, so the
// parts even out however the rows' nonzeros lie (halves fixed in advance
// left the caller waiting for a fifth of each pivot on le450_15b).
// Protocol, pivot k = 1, 2, ...: the caller hands pivot k to the helpers
// that have joined since the last (first[p] = k, once each), writes r, e,
// clamp and claimed = 0, and publishes posted = k (release); each active
// helper takes chunks until none is left and publishes done[p] = k; the
// caller, having taken chunks too, waits for every active helper's done
// before it reads the tableau again. The caller writes r, e, clamp,
// claimed and the pivot row only while no helper reads them (every active
// helper is done with the pivot before). over ends it.
struct pivot_team {
    pivot_team(int helpers_, int rows)
        : helpers(helpers_), rows_(rows), chunk_rows(std::clamp(rows / (4 * (helpers_ + 1)), 1, 16)),
          chunks((rows + chunk_rows - 1) / chunk_rows), joined(new std::atomic<bool>[at(helpers_) + 1]),
          first(new std::atomic<long long>[at(helpers_) + 1]), done(new std::atomic<long long>[at(helpers_) + 1]),
          active(at(helpers_) + 1, 0)
    {
        for (int p = 0; p <= helpers; ++p) {
            joined[p].store(false);
            first[p].store(0);
            done[p].store(0);
        }
    }

    // Updates chunks of the current pivot until none is left.
    void take_chunks(lp_tableau &t)
    {
        for (;;) {
            const int c = claimed.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks)
                return;
            t.update_rows(r, e, c * chunk_rows, std::min(rows_, (c + 1) * chunk_rows), clamp);
        }
    }

    // The caller's side of pivot k.
    void run_pivot(lp_tableau &t, long long k, int r_, int e_, bool clamp_)
    {
        for (int p = 1; p <= helpers; ++p)
            if (!active[at(p)] && joined[p].load(std::memory_order_acquire)) {
                active[at(p)] = 1;
                first[p].store(k, std::memory_order_release);
            }
        r = r_;
        e = e_;
        clamp = clamp_;
        claimed.store(0, std::memory_order_relaxed);
        posted.store(k, std::memory_order_release);
        take_chunks(t);
        for (int p = 1; p <= helpers; ++p) {
            int count = 0;
            if (active[at(p)])
                while (done[p].load(std::memory_order_acquire) < k)
                    spin(count);
        }
    }

    // Helper p's side (1 <= p <= helpers), until over.
    void help(lp_tableau &t, int p)
    {
        joined[p].store(true, std::memory_order_release);
        int count = 0;
        long long next = 0;
        while ((next = first[p].load(std::memory_order_acquire)) == 0) {
            if (over.load(std::memory_order_acquire))
                return;
            spin(count);
        }
        for (;; ++next) {
            while (posted.load(std::memory_order_acquire) < next) {
                if (over.load(std::memory_order_acquire))
                    return;
                spin(count);
            }
            take_chunks(t);
            done[p].store(next, std::memory_order_release);
        }
    }

    const int helpers;
    const int rows_;
    // Rows per chunk: at most 16 (a few tens of kilobytes of tableau), and
    // at least four chunks per thread.
    const int chunk_rows;
    const int chunks;
    std::unique_ptr<std::atomic<bool>[]> joined;
    std::unique_ptr<std::atomic<long long>[]> first;
    std::unique_ptr<std::atomic<long long>[]> done;
    std::vector<unsigned char> active; // the caller's own record
    std::atomic<int> claimed{0};
    std::atomic<long long> posted{0};
    std::atomic<bool> over{false};
    int r = 0;
    int e = 0;
    bool clamp = false;
};

lp_tableau::lp_tableau(int n, int threads, long long split_min_entries)
    : n_(n), threads_(std::max(1, threads)), split_min_entries_(split_min_entries), d_(at(n), 1.0), nonbasic_(at(n)),
      where_(at(n))
{
    for (int j = 0; j < n; ++j) {
        nonbasic_[at(j)] = j;
        where_[at(j)] = -1 - j;
    }
}

// The row x(members) + s = b in the current basis: each nonbasic member
// adds 1 to its column; each basic member, being rhs - (its row) . N,
// subtracts its row from the new row's and its rhs from b.
void lp_tableau::add_row(const std::vector<int> &members, double b)
{
    t_.resize(t_.size() + at(n_), 0.0);
    rhs_.push_back(b);
    basic_.push_back(n_ + m_);
    where_.push_back(m_);
    double *nr = row(m_);
    double &nb = rhs_.back();
    for (int v : members) {
        const int w = where_[at(v)];
        if (w < 0) {
            nr[-1 - w] += 1.0;
            continue;
        }
        const double *br = row(w);
        for (int j = 0; j < n_; ++j)
            nr[j] -= br[j];
        nb -= rhs_[at(w)];
    }
    ++m_;
}

void lp_tableau::normalise_pivot_row(int r, int e)
{
    double *pr = row(r);
    const double p = pr[e];
    for (int j = 0; j < n_; ++j)
        pr[j] /= p;
    pr[e] = 1.0 / p;
    rhs_[at(r)] /= p;
}

// Eliminates e's column from rows [first, last) but r, after
// normalise_pivot_row. clamp (the primal phase): a right-hand side that
// rounding takes below a feasible zero is set to zero.
void lp_tableau::update_rows(int r, int e, int first, int last, bool clamp)
{
    const double *pr = t_.data() + at(r) * at(n_);
    const double pr_rhs = rhs_[at(r)];
    for (int i = first; i < last; ++i) {
        if (i == r)
            continue;
        double *pi = t_.data() + at(i) * at(n_);
        const double f = pi[e];
        if (f == 0.0)
            continue;
        for (int j = 0; j < n_; ++j)
            pi[j] -= f * pr[j];
        pi[e] = -f * pr[e];
        rhs_[at(i)] -= f * pr_rhs;
        if (clamp && rhs_[at(i)] < 0)
            rhs_[at(i)] = 0;
    }
}

void lp_tableau::update_costs(int r, int e)
{
    const double *pr = row(r);
    const double f = d_[at(e)];
    for (int j = 0; j < n_; ++j)
        d_[at(j)] -= f * pr[j];
    d_[at(e)] = -f * pr[e];
    std::swap(basic_[at(r)], nonbasic_[at(e)]);
    where_[at(basic_[at(r)])] = r;
    where_[at(nonbasic_[at(e)])] = -1 - e;
}

void lp_tableau::pivot(int r, int e, bool clamp, pivot_team *team)
{
    normalise_pivot_row(r, e);
    ++pivots_;
    if (team != nullptr)
        team->run_pivot(*this, pivots_, r, e, clamp);
    else
        update_rows(r, e, 0, m_, clamp);
    update_costs(r, e);
}

// The dual simplex: the row of the most negative right-hand side leaves;
// the column enters whose reduced cost over the row's (negative) element
// is least, so that every reduced cost stays <= 0 (ties to the largest
// element, for stability).
bool lp_tableau::dual_phase(long long cap, pivot_team *team)
{
    for (long long k = 0;; ++k) {
        int r = -1;
        for (int i = 0; i < m_; ++i)
            if (rhs_[at(i)] < -tolerance && (r < 0 || rhs_[at(i)] < rhs_[at(r)]))
                r = i;
        if (r < 0)
            return true;
        if (k == cap)
            return false;
        const double *pr = row(r);
        int e = -1;
        double least = 0;
        for (int j = 0; j < n_; ++j)
            if (pr[j] < -tolerance) {
                const double ratio = std::max(0.0, d_[at(j)] / pr[j]);
                if (e < 0 || ratio < least) {
                    least = ratio;
                    e = j;
                }
            }
        for (int j = 0; j < n_ && e >= 0; ++j)
            if (pr[j] < pr[e] && std::max(0.0, d_[at(j)] / pr[j]) <= least + 1e-12)
                e = j;
        if (e < 0)
            return false;
        pivot(r, e, false, team);
    }
}

// The primal simplex, Dantzig's rule; the ratio test takes, among the rows
// within a hair of the least ratio, the largest pivot element.
bool lp_tableau::primal_phase(long long cap, pivot_team *team)
{
    for (long long k = 0;; ++k) {
        int e = -1;
        for (int j = 0; j < n_; ++j)
            if (d_[at(j)] > tolerance && (e < 0 || d_[at(j)] > d_[at(e)]))
                e = j;
        if (e < 0)
            return true;
        if (k == cap)
            return false;
        double least = 0;
        int r = -1;
        for (int i = 0; i < m_; ++i) {
            const double a = row(i)[e];
            if (a > tolerance && (r < 0 || rhs_[at(i)] / a < least)) {
                least = rhs_[at(i)] / a;
                r = i;
            }
        }
        if (r < 0)
            return false; // unbounded: impossible with every variable in some row
        for (int i = 0; i < m_; ++i) {
            const double a = row(i)[e];
            if (a > row(r)[e] && rhs_[at(i)] / a <= least + 1e-12)
                r = i;
        }
        pivot(r, e, true, team);
    }
}

bool lp_tableau::run(pivot_team *team)
{
    const long long cap = pivots_per_line * (m_ + n_);
    if (!dual_phase(cap, team))
        return false;
    for (double &b : rhs_)
        b = std::max(b, 0.0);
    return primal_phase(cap, team);
}

bool lp_tableau::solve()
{
    const long long entries = static_cast<long long>(m_) * n_;
    const int threads = std::min(threads_, m_);
    if (threads <= 1 || entries < split_min_entries_ || inside_parallel_work())
        return run(nullptr);
    pivot_team team(threads - 1, m_);
    bool solved = false;
    // Item 0 drives the solve; the others help while it runs. Whichever
    // thread takes an item, a helper that starts after the solve has ended
    // finds over set and returns, so items run in any order on any number
    // of threads.
    parallel_for_each(threads, threads, [&](int i) {
        if (i > 0) {
            team.help(*this, i);
            return;
        }
        struct finish {
            pivot_team &t;
            ~finish() { t.over.store(true, std::memory_order_release); }
        } guard{team};
        solved = run(&team);
    });
    return solved;
}

void lp_tableau::primal(std::vector<double> &x) const
{
    x.assign(at(n_), 0.0);
    for (int i = 0; i < m_; ++i)
        if (basic_[at(i)] < n_)
            x[at(basic_[at(i)])] = rhs_[at(i)];
}

void lp_tableau::duals(std::vector<double> &y) const
{
    y.assign(at(m_), 0.0);
    for (int j = 0; j < n_; ++j)
        if (nonbasic_[at(j)] >= n_ && d_[at(j)] < 0)
            y[at(nonbasic_[at(j)] - n_)] = -d_[at(j)];
}
