// The simplex method for the clique LP (clique_lp.h): maximise the sum of x
// subject to x(R) <= b_R for a list of rows R (sets of variables), x >= 0,
// on a condensed (Tucker) tableau. Rows hold the basic variables, columns
// the nonbasic ones; it starts from the slack basis, where x = 0, or from
// what a crash start (crash) makes of it.
//
// Rows can be added to a solved tableau (cutting planes): a new row is
// written in terms of the current nonbasic variables, its slack becomes
// basic, and when the current x violates it its right-hand side is
// negative. The dual simplex then restores feasibility from the optimal
// basis in a few pivots (le450_15b's colouring: 36 rounds of cuts, 715
// pivots in all, 2 to 59 each), where solving again from the slack basis
// took as many pivots as the first solve (1,000 to 3,000).
//
// A pivot updates every row of the tableau, m times n multiply-adds, and
// that is nearly all of its time. Splitting those rows among two threads
// was measured here and dropped: each pivot's ratio test reads the
// entering column from every row, so half of it came from the other core's
// cache, and a pivot of le450_15b's size (818 x 444) took 57 to 66 us on
// two threads against 36 us on one.
//
// Variables can be fixed at zero and released again, for a branch and bound
// on one tableau (lp_branch.h): a fixed variable never enters the basis,
// and one that is basic when fixed is driven out by the next solve (the
// dual simplex, its row counting as infeasible while its value is above
// zero; Chvatal, "Linear Programming", ch. 10, on upper bounds). Releasing
// changes no value, so the basis stays feasible and the next solve goes on
// from it by the primal simplex. So a child of a branch node costs the
// pivots between its LP and its parent's, and no copy of the tableau.
//
// Owns: the tableau, its right-hand sides, reduced costs and basis.
// Invariants between calls: basic and nonbasic together hold every
// variable once (x_j is j, the slack of the row of id k is n + k); d[j] is the
// reduced cost of the variable of column j; after a successful solve every
// rhs >= 0, every basic fixed variable is at zero (within the tolerance),
// and every d[j] of a variable not fixed is <= the tolerance.
#ifndef HUEWEAVER_ENGINE_LP_TABLEAU_H
#define HUEWEAVER_ENGINE_LP_TABLEAU_H

#include <atomic>
#include <cstddef>
#include <vector>

class lp_tableau {
public:
    // A tableau over n variables and no rows.
    explicit lp_tableau(int n);

    // Adds the row x(members) <= b (members: distinct variables in
    // [0, n)). Throws std::bad_alloc.
    void add_row(const std::vector<int> &members, double b);

    // Solves from the current basis: the dual simplex while a right-hand
    // side is negative, then the primal simplex (Devex pricing). Returns
    // false when it stops at its pivot cap or when rounding leaves a
    // negative right-hand side that no pivot can mend; the duals are >= 0
    // even then, so they still give a valid (weaker) bound. With stop, it
    // also returns false, at the next pivot, once *stop is true: a caller
    // that solves an LP ahead of knowing whether it will need it (on another
    // thread) calls it off that way.
    bool solve(const std::atomic<bool> *stop = nullptr);

    // A crash start, before solve: each of vars (variables in [0, n)) in
    // turn enters the basis by a primal pivot on its ratio test, where its
    // reduced cost is positive and it can rise above zero; others are
    // passed over. The basis stays primal feasible. From the slack basis
    // the vertices of an independent set meet no row in common, so each
    // pivot touches only its own few rows.
    void crash(const std::vector<int> &vars);

    // Fixes x_j (0 <= j < n) at zero until released: the next solve keeps
    // it there. Fixing a fixed variable or releasing a free one changes
    // nothing.
    void fix_zero(int j) { fixed_[static_cast<std::size_t>(j)] = 1; }
    void release(int j) { fixed_[static_cast<std::size_t>(j)] = 0; }
    bool fixed(int j) const { return fixed_[static_cast<std::size_t>(j)] != 0; }

    // The variables; the rows the tableau holds; the rows ever added (the
    // ids of the rows: the k-th added is row k).
    int variables() const { return n_; }
    int rows() const { return static_cast<int>(rhs_.size()); }
    int added() const { return added_; }

    // Rows can also leave, for a branch and bound that keeps only the rows
    // near binding (lp_branch.cpp): the row of tableau position i
    // (0 <= i < rows()), when its basic variable is the slack of a row, is
    // dropped with that row, which no longer constrains anything; its id is
    // not reused. slack_row(i) is the id of that row, or -1 when position
    // i's basic variable is a structural one; value(i) its value;
    // holds(k) whether row k is still in the tableau.
    int slack_row(int i) const
    {
        const int v = basic_[static_cast<std::size_t>(i)];
        return v >= n_ ? v - n_ : -1;
    }
    double value(int i) const { return rhs_[static_cast<std::size_t>(i)]; }
    bool holds(int k) const { return where_[static_cast<std::size_t>(n_ + k)] != dropped; }
    void drop_row(int i);

    // The current basis's x (n values).
    void primal(std::vector<double> &x) const;

    // The current basis's duals, one per row ever added, by id, each >= 0
    // (0 for a row dropped).
    void duals(std::vector<double> &y) const;

    // The pivots taken so far.
    long long pivots() const { return pivots_; }

private:
    double *row(int i) { return t_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n_); }
    // Whether the variable in column j may enter the basis.
    bool may_enter(int j) const
    {
        const int v = nonbasic_[static_cast<std::size_t>(j)];
        return v >= n_ || fixed_[static_cast<std::size_t>(v)] == 0;
    }
    // Whether row i's basic variable is fixed at zero.
    bool fixed_row(int i) const
    {
        const int v = basic_[static_cast<std::size_t>(i)];
        return v < n_ && fixed_[static_cast<std::size_t>(v)] != 0;
    }

    // A pivot on the row of basic variable r and the column of nonbasic e,
    // which trade places: the pivot row divided by its element, every
    // other row and the reduced costs left with e's column eliminated.
    void pivot(int r, int e, bool clamp);

    bool dual_phase(long long cap, const std::atomic<bool> *stop);
    bool primal_phase(long long cap, const std::atomic<bool> *stop);
    int leaving_row(int e);
    void update_weights(int r, int e);

    // where_ of a dropped row's slack.
    static constexpr int dropped = -1 - (1 << 30);

    int n_ = 0;
    int added_ = 0;
    long long pivots_ = 0;
    std::vector<double> t_;     // rows() rows of n_ entries
    std::vector<double> rhs_;   // per row
    std::vector<double> d_;     // per column
    std::vector<int> basic_;    // per row
    std::vector<int> nonbasic_; // per column
    // Where each variable is: the row holding it (>= 0) or -1 - its column.
    std::vector<int> where_;
    std::vector<unsigned char> fixed_; // per variable x_j: fixed at zero
    std::vector<double> weight_;       // per column: the primal phase's Devex weight
};

#endif
