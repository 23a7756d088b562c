// A formula solved once, after bounded variable elimination (Een and Biere,
// "Effective preprocessing in SAT through variable and clause elimination",
// SAT 2005; the preprocessing of MiniSat's SatELite).
//
// Eliminating a variable x replaces the clauses that hold x and those that
// hold not-x by every resolvent of one of each on x: the formula without x
// is satisfiable exactly when the one with x is, and a model of it extends
// to one with x (below). It is done only where it doesn't add clauses.
//
// Why here. A cover's clauses (cover_sat.h) give every vertex a variable,
// but on the graph of a 3-SAT formula only the variables' own vertices
// carry the problem: a clause's vertex sits in one clique and a few edges,
// and eliminating it folds its clause into a clause over the literals'
// vertices, until what is left is the 3-SAT formula itself (vc-exact_177:
// 5,066 variables to 330). The clause search then runs on that, where a
// conflict costs a tenth as much and comes far sooner.
//
// Model extension (the variables in the reverse order of their
// elimination): x is false unless one of its clauses that holds x has
// every other literal false; then x is true, and every clause that holds
// not-x is satisfied without it, since its resolvent with that clause was
// in the formula (or a tautology) and the model satisfies it.
#ifndef HUEWEAVER_ENGINE_CLAUSE_ELIMINATION_H
#define HUEWEAVER_ENGINE_CLAUSE_ELIMINATION_H

#include <vector>

#include "clause_search.h"

// Whether `clauses` (literals as clause_search's, over variables
// 0..variables-1, none repeated in a clause) can all hold: satisfiable with
// a model in `model` (a value per variable), unsatisfiable, or undecided
// once conflict_limit conflicts passed (< 1: no limit). phase[v], when
// phase is not empty, is the value a decision on v tries first.
// Eliminates variables first, spending about work_limit literals of
// resolvents at most. Throws std::bad_alloc.
clause_search::result solve_after_elimination(int variables, const std::vector<std::vector<int>> &clauses,
                                              const std::vector<unsigned char> &phase, long long work_limit,
                                              long long conflict_limit, std::vector<unsigned char> &model,
                                              clause_search_stats &stats);

#endif
