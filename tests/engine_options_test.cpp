// The table of the engine's knobs (engine_options.h) against the options
// themselves, and the test setups (engine_setups.h) against the table: a
// row that reads or sets another knob than its own, a default outside its
// range, or a knob no setup moves off its default fails here.
#include "engine_options.h"
#include "engine_setups.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

bool identifier(const char *name)
{
    if (*name == '\0')
        return false;
    for (const char *c = name; *c != '\0'; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    return true;
}

// Every knob's value, in table order.
std::vector<long long> values(const engine_options &o)
{
    std::vector<long long> v;
    for (const engine_option &row : engine_option_table())
        v.push_back(row.get(o));
    return v;
}

TEST(EngineOptions, EveryRowHasANameAndItsDefaultInItsRange)
{
    std::set<std::string> names;
    const engine_options defaults;
    for (const engine_option &row : engine_option_table()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(identifier(row.name));
        EXPECT_TRUE(names.insert(row.name).second) << "named twice";
        EXPECT_LE(row.min, row.get(defaults));
        EXPECT_GE(row.max, row.get(defaults));
        if (row.labels != nullptr) {
            long long commas = 0;
            for (const char *c = row.labels; *c != '\0'; ++c)
                commas += *c == ',';
            EXPECT_EQ(commas + 1, row.max - row.min + 1) << "one label per value";
        }
        EXPECT_EQ(find_engine_option(row.name), &row);
    }
}

// Each row moves its own knob and no other: set to a value other than the
// default, it reads back, and every other row reads its default still.
TEST(EngineOptions, EveryRowSetsItsOwnKnobAlone)
{
    const engine_options defaults;
    const std::vector<long long> before = values(defaults);
    const auto &table = engine_option_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        const long long other = before[i] < table[i].max ? before[i] + 1 : before[i] - 1;
        engine_options o;
        table[i].set(o, other);
        std::vector<long long> expected = before;
        expected[i] = other;
        EXPECT_EQ(values(o), expected);
    }
}

TEST(EngineOptions, SetByNameTakesNumbersAndLabelsAndRefusesTheRest)
{
    engine_options o;
    std::string error;
    EXPECT_TRUE(set_engine_option(o, "route", "sparse", error));
    EXPECT_EQ(o.route, route_sparse);
    EXPECT_TRUE(set_engine_option(o, "clique_order", "0", error));
    EXPECT_EQ(o.clique_order, clique_order_rule::never);
    EXPECT_TRUE(set_engine_option(o, "reduce_fold", "off", error));
    EXPECT_FALSE(o.rules.fold);
    EXPECT_TRUE(set_engine_option(o, "parallel_trial_nodes", "12", error));
    EXPECT_EQ(o.parallel_trial_nodes, 12);
    const std::vector<long long> set_so_far = values(o);
    const struct {
        const char *name, *value;
    } refused[] = {
        {"no_such_knob", "1"},
        {"threads", "-1"},
        {"threads", "1025"},
        {"threads", "4x"},
        {"threads", ""},
        {"route", "3"},
        {"route", "fast"},
        {"dense_limit", "99999999999"},
        {"lp_after_nodes", "99999999999999999999"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(std::string(r.name) + "=" + r.value);
        error.clear();
        EXPECT_FALSE(set_engine_option(o, r.name, r.value, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(values(o), set_so_far);
    }
}

// A knob that no setup moves off its default is a path no test reaches; a
// value outside the table's range is one the program can't be given.
TEST(EngineOptions, TheSetupsMoveEveryKnobWithinItsRange)
{
    const std::vector<long long> defaults = values(engine_options{});
    const auto &table = engine_option_table();
    std::vector<bool> moved(table.size(), false);
    std::set<std::string> names;
    for (const engine_setup &setup : engine_setups()) {
        SCOPED_TRACE(setup.name);
        EXPECT_TRUE(identifier(setup.name));
        EXPECT_TRUE(names.insert(setup.name).second) << "named twice";
        EXPECT_NE(setup.uses, 0u) << "run by no suite";
        const std::vector<long long> v = values(setup.options);
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_LE(table[i].min, v[i]) << table[i].name;
            EXPECT_GE(table[i].max, v[i]) << table[i].name;
            if (v[i] != defaults[i])
                moved[i] = true;
        }
    }
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_TRUE(moved[i]) << table[i].name << " keeps its default in every setup";
}

} // namespace
