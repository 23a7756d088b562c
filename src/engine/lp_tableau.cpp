#include "lp_tableau.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "parallel.h"

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// Reduced costs below this don't enter, pivot elements below it aren't
// used, right-hand sides above its negative count as feasible.
constexpr double tolerance = 1e-9;

// Pivots per solve at most, per row and column: a guard against cycling,
// which the perturbed right-hand sides make unlikely.
constexpr long long pivots_per_line = 20;

// row -= f * pivot_row over n entries: nearly all of a pivot's time. Built
// for AVX2 as well as the baseline instruction set, the loader choosing
// (le450_15b's clique LPs: 0.64 of the time with AVX2). Without fused
// multiply-adds, both give the same result to the bit. Not under
// ThreadSanitizer: the loader runs the choice before the sanitizer's
// runtime is up, and every program crashed at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void eliminate(double *row, const double *pivot_row, double f, int n)
{
    for (int j = 0; j < n; ++j)
        row[j] -= f * pivot_row[j];
}

} // namespace

lp_tableau::lp_tableau(int n) : n_(n), d_(at(n), 1.0), nonbasic_(at(n)), where_(at(n)), fixed_(at(n), 0)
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
    const int i = rows();
    t_.resize(t_.size() + at(n_), 0.0);
    rhs_.push_back(b);
    basic_.push_back(n_ + added_);
    where_.push_back(i);
    ++added_;
    double *nr = row(i);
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
}

// Row i (its basic variable a slack) leaves: the last row takes its place.
void lp_tableau::drop_row(int i)
{
    const int last = rows() - 1;
    where_[at(basic_[at(i)])] = dropped;
    if (i != last) {
        std::copy(row(last), row(last) + n_, row(i));
        rhs_[at(i)] = rhs_[at(last)];
        basic_[at(i)] = basic_[at(last)];
        where_[at(basic_[at(i)])] = i;
    }
    t_.resize(t_.size() - at(n_));
    rhs_.pop_back();
    basic_.pop_back();
}

// clamp (the primal phase): a right-hand side that rounding takes below a
// feasible zero is set to zero.
void lp_tableau::pivot(int r, int e, bool clamp)
{
    ++pivots_;
    double *pr = row(r);
    const double p = pr[e];
    for (int j = 0; j < n_; ++j)
        pr[j] /= p;
    pr[e] = 1.0 / p;
    rhs_[at(r)] /= p;
    for (int i = 0; i < rows(); ++i) {
        if (i == r)
            continue;
        double *pi = row(i);
        const double f = pi[e];
        if (f == 0.0)
            continue;
        eliminate(pi, pr, f, n_);
        pi[e] = -f * pr[e];
        rhs_[at(i)] -= f * rhs_[at(r)];
        if (clamp && rhs_[at(i)] < 0)
            rhs_[at(i)] = 0;
    }
    const double f = d_[at(e)];
    for (int j = 0; j < n_; ++j)
        d_[at(j)] -= f * pr[j];
    d_[at(e)] = -f * pr[e];
    std::swap(basic_[at(r)], nonbasic_[at(e)]);
    where_[at(basic_[at(r)])] = r;
    where_[at(nonbasic_[at(e)])] = -1 - e;
}

// The dual simplex: the most infeasible row leaves, that of the most
// negative right-hand side or of a fixed variable above zero; the column
// enters whose reduced cost over the row's element (negative for the
// first kind, positive for the second, so that the leaving variable goes to
// zero) is least in size, so that every reduced cost stays <= 0 (ties to
// the largest element, for stability).
bool lp_tableau::dual_phase(long long cap, const std::atomic<bool> *stop)
{
    for (long long k = 0;; ++k) {
        int r = -1;
        double worst = tolerance;
        for (int i = 0; i < rows(); ++i) {
            const double off = fixed_row(i) ? std::fabs(rhs_[at(i)]) : -rhs_[at(i)];
            if (off > worst) {
                worst = off;
                r = i;
            }
        }
        if (r < 0)
            return true;
        if (k == cap || called_off(stop))
            return false;
        // s: the sign of the elements that can enter (-1: the row's value
        // is below zero, +1: a fixed variable above it).
        const double s = rhs_[at(r)] < 0 ? -1.0 : 1.0;
        const double *pr = row(r);
        int e = -1;
        double least = 0;
        for (int j = 0; j < n_; ++j)
            if (s * pr[j] > tolerance && may_enter(j)) {
                const double ratio = std::max(0.0, -d_[at(j)] / (s * pr[j]));
                if (e < 0 || ratio < least) {
                    least = ratio;
                    e = j;
                }
            }
        for (int j = 0; j < n_ && e >= 0; ++j)
            if (s * pr[j] > s * pr[e] && may_enter(j) && std::max(0.0, -d_[at(j)] / (s * pr[j])) <= least + 1e-12)
                e = j;
        if (e < 0)
            return false;
        pivot(r, e, false);
    }
}

// The primal simplex's ratio test for entering column e: the row whose
// basic variable reaches its bound first as e rises, among the rows within
// a hair of the least ratio the one of the largest element (for
// stability); -1 when no row stops e. A fixed variable still basic (at zero
// once the dual phase is done) stops it at once whichever way it would move.
int lp_tableau::leaving_row(int e)
{
    // The ratio at which row i stops e from rising, or -1 when it doesn't.
    const auto ratio = [&](int i) {
        const double a = row(i)[e];
        const bool blocks = fixed_row(i) ? std::fabs(a) > tolerance : a > tolerance;
        return blocks ? std::max(0.0, rhs_[at(i)]) / std::fabs(a) : -1.0;
    };
    double least = 0;
    int r = -1;
    for (int i = 0; i < rows(); ++i) {
        const double q = ratio(i);
        if (q >= 0 && (r < 0 || q < least)) {
            least = q;
            r = i;
        }
    }
    for (int i = 0; r >= 0 && i < rows(); ++i) {
        const double q = ratio(i);
        if (q >= 0 && std::fabs(row(i)[e]) > std::fabs(row(r)[e]) && q <= least + 1e-12)
            r = i;
    }
    return r;
}

// The primal simplex; the ratio test takes, among the rows within a hair
// of the least ratio, the largest pivot element. A fixed variable still
// basic (at zero: the dual phase is done) blocks the entering one at once
// whichever way it would move, and leaves.
//
// The column that enters is chosen by Devex pricing (Harris, "Pivot
// selection methods of the Devex LP code", 1973): the largest d_j^2 / w_j,
// where w_j estimates the squared length of column j's edge in the space of
// the columns nonbasic when the phase began (all 1 then). Dantzig's rule
// (the largest d_j) follows edges that are steep in x but short, and the
// clique LP is very degenerate: its root solves took 2,821 pivots on
// le450_15a, 3,322 on le450_15b, 2,784 on le450_25c and 2,945 on le450_25d,
// and take 1,175, 1,136, 1,500 and 1,073 this way (0.38 to 0.59 of the
// time; the same bounds); whole colourings, run side by side, 0.76, 0.69,
// 0.83 and 0.90 of the time on two threads, 0.83, 0.78 and 0.86 on one (the
// first three), the same reports.
bool lp_tableau::primal_phase(long long cap, const std::atomic<bool> *stop)
{
    weight_.assign(at(n_), 1.0);
    for (long long k = 0;; ++k) {
        int e = -1;
        double most = 0;
        for (int j = 0; j < n_; ++j)
            if (d_[at(j)] > tolerance && may_enter(j)) {
                const double price = d_[at(j)] * d_[at(j)] / weight_[at(j)];
                if (e < 0 || price > most) {
                    most = price;
                    e = j;
                }
            }
        if (e < 0)
            return true;
        if (k == cap || called_off(stop))
            return false;
        const int r = leaving_row(e);
        if (r < 0)
            return false; // unbounded: impossible with every variable in some row
        update_weights(r, e);
        pivot(r, e, true);
        rhs_[at(r)] = std::max(0.0, rhs_[at(r)]);
    }
}

// Devex's update for a pivot on row r and column e, read from the row
// before the pivot: a column j's edge gains (a_rj / a_re)^2 times the
// entering edge's, and the leaving variable's, in column e after the pivot,
// is the entering one's over a_re^2 (at least 1, the reference length).
void lp_tableau::update_weights(int r, int e)
{
    const double *pr = row(r);
    const double a = pr[e];
    const double we = weight_[at(e)];
    for (int j = 0; j < n_; ++j)
        if (j != e && pr[j] != 0.0) {
            const double q = pr[j] / a;
            weight_[at(j)] = std::max(weight_[at(j)], q * q * we);
        }
    weight_[at(e)] = std::max(we / (a * a), 1.0);
}

void lp_tableau::crash(const std::vector<int> &vars)
{
    for (int v : vars) {
        const int w = where_[at(v)];
        if (w >= 0)
            continue; // basic already
        const int e = -1 - w;
        if (d_[at(e)] <= tolerance || !may_enter(e))
            continue;
        const int r = leaving_row(e);
        if (r < 0 || std::max(0.0, rhs_[at(r)]) <= tolerance * std::fabs(row(r)[e]))
            continue; // it would stay at zero
        pivot(r, e, true);
        rhs_[at(r)] = std::max(0.0, rhs_[at(r)]);
    }
}

bool lp_tableau::solve(const std::atomic<bool> *stop)
{
    const long long cap = pivots_per_line * (rows() + n_);
    if (!dual_phase(cap, stop))
        return false;
    for (double &b : rhs_)
        b = std::max(b, 0.0);
    return primal_phase(cap, stop);
}

void lp_tableau::primal(std::vector<double> &x) const
{
    x.assign(at(n_), 0.0);
    for (int i = 0; i < rows(); ++i)
        if (basic_[at(i)] < n_)
            x[at(basic_[at(i)])] = rhs_[at(i)];
}

void lp_tableau::duals(std::vector<double> &y) const
{
    y.assign(at(added_), 0.0);
    for (int j = 0; j < n_; ++j)
        if (nonbasic_[at(j)] >= n_ && d_[at(j)] < 0)
            y[at(nonbasic_[at(j)] - n_)] = -d_[at(j)];
}
