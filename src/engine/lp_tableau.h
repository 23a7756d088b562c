// The simplex method for the clique LP (clique_lp.h): maximise the sum of x
// subject to x(R) <= b_R for a list of rows R (sets of variables), x >= 0,
// on a condensed (Tucker) tableau. Rows hold the basic variables, columns
// the nonbasic ones; it starts from the slack basis, where x = 0.
//
// Rows can be added to a solved tableau (cutting planes): a new row is
// written in terms of the current nonbasic variables, its slack becomes
// basic, and when the current x violates it its right-hand side is
// negative. The dual simplex then restores feasibility from the optimal
// basis in a few pivots (a handful of cuts took 5 to 20 pivots on
// le450_15b's kernels), where solving again from the slack basis took as
// many pivots as the first solve (1,000 to 3,000).
//
// A pivot updates every row of the tableau, m times n multiply-adds, and
// that is nearly all of its time; with several threads the rows are split
// into contiguous parts, one per thread, the pivot row and the reduced
// costs staying with the caller. The threads only wait for each other
// (spinning: a pivot takes tens of microseconds, less than a wake-up), and
// each row gets the same arithmetic whoever updates it, so the result is
// the same to the bit on every number of threads.
//
// Owns: the tableau, its right-hand sides, reduced costs and basis.
// Invariants between calls: basic and nonbasic together hold every
// variable once (x_j is j, the slack of row i is n + i); d[j] is the
// reduced cost of the variable of column j; after a successful solve every
// rhs >= 0 and every d[j] <= the tolerance.
#ifndef HUEWEAVER_ENGINE_LP_TABLEAU_H
#define HUEWEAVER_ENGINE_LP_TABLEAU_H

#include <vector>

struct pivot_team;

class lp_tableau {
public:
    // A tableau over n variables and no rows. A solve shares its pivots'
    // row updates out among `threads` threads when the tableau has at
    // least split_min_entries entries (rows times columns) and the caller
    // is not inside parallel work already.
    lp_tableau(int n, int threads, long long split_min_entries);

    // Adds the row x(members) <= b (members: distinct variables in
    // [0, n)). Throws std::bad_alloc.
    void add_row(const std::vector<int> &members, double b);

    // Solves from the current basis: the dual simplex while a right-hand
    // side is negative, then the primal simplex (Dantzig's rule). Returns
    // false when it stops at its pivot cap or when rounding leaves a
    // negative right-hand side that no pivot can mend; the duals are >= 0
    // even then, so they still give a valid (weaker) bound. Throws
    // std::bad_alloc, before any pivot.
    bool solve();

    // The current basis's x (n values).
    void primal(std::vector<double> &x) const;

    // The current basis's duals, one per row in the order added, each >= 0.
    void duals(std::vector<double> &y) const;

    // The pivots taken so far.
    long long pivots() const { return pivots_; }

private:
    friend struct pivot_team;

    double *row(int i) { return t_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n_); }

    // Whether the row of basic variable r and the column of nonbasic e
    // trade places: the pivot row divided by its element, every other row
    // of [first, last) and d left with e's column eliminated. Rows other
    // than r are updated by update_rows (by whichever thread owns them).
    void normalise_pivot_row(int r, int e);
    void update_rows(int r, int e, int first, int last, bool clamp);
    void update_costs(int r, int e);

    bool dual_phase(long long cap, pivot_team *team);
    bool primal_phase(long long cap, pivot_team *team);
    void pivot(int r, int e, bool clamp, pivot_team *team);
    bool run(pivot_team *team);

    int n_ = 0;
    int m_ = 0;
    int threads_ = 1;
    long long split_min_entries_ = 0;
    long long pivots_ = 0;
    std::vector<double> t_;     // m_ rows of n_ entries
    std::vector<double> rhs_;   // per row
    std::vector<double> d_;     // per column
    std::vector<int> basic_;    // per row
    std::vector<int> nonbasic_; // per column
    // Where each variable is: the row holding it (>= 0) or -1 - its column.
    std::vector<int> where_;
};

#endif
