// Micro-benchmarks of the engine embedded in a program: the hot paths of the
// whole-program benchmarks, each on its own, so a slowdown shows in seconds.
//   build/release/bench/micro/bench_micro [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Fact.h"
#include "core/FactTemplate.h"
#include "core/InferenceEngine.h"
#include "values/Value.h"

namespace ie {
namespace {

std::unique_ptr<TInferenceEngine> EngineWith(const std::string& program) {
    auto engine = std::make_unique<TInferenceEngine>();
    engine->ParseString(program);
    engine->Reset();
    return engine;
}

// A fact of a template with its slots set in order.
TRef<TFact> MakeFact(TInferenceEngine& engine, const std::string& tpl, const std::vector<IIEValue>& values) {
    TRef<TFact> fact = engine.FindTemplate(tpl)->CreateFact();
    for (size_t i = 0; i < values.size(); ++i) fact->SetSlotValueAt(int(i), values[i]);
    return fact;
}

// One probe fact joined against N stored items; every pair runs the call
// test, none passes, so the time is the join alone. Arg 0: N; arg 1: the
// test as a predicate constraint (0) or as a test CE over both patterns (1).
void BM_JoinWithCallTest(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool testCE = state.range(1) == 1;
    const std::string rule = testCE
        ? "(defrule heavier (probe (limit ?l) (owner ?o)) (item (id ?i) (weight ?w))"
          " (test (and (neq ?i ?o) (> ?w ?l))) =>)"
        : "(defrule heavier (probe (limit ?l)) (item (id ?i) (weight ?w&:(> ?w ?l))) =>)";
    auto engine = EngineWith("(deftemplate item (slot id) (slot weight))"
                             "(deftemplate probe (slot limit) (slot owner))" + rule);
    for (int i = 0; i < n; ++i) engine->Assert(MakeFact(*engine, "item", {MakeInteger(i), MakeInteger(i)}));
    const std::vector<IIEValue> probe{MakeInteger(n), MakeInteger(-1)};
    for (auto _ : state) {
        int32_t index = engine->Assert(MakeFact(*engine, "probe", probe));
        engine->RetractIndex(index);
    }
    if (engine->Agenda().Count() != 0) state.SkipWithError("the call test let a pair through");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JoinWithCallTest)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"items", "testCE"});

// Assert and retract of a 5-slot fact that passes a constant test and waits
// in a join's memory (the join partner is absent), with duplicate checking on.
void BM_AssertRetract5Slots(benchmark::State& state) {
    auto engine = EngineWith(
        "(deftemplate reading (slot sensor) (slot zone) (slot value) (slot unit) (slot stamp))"
        "(deftemplate limit (slot zone) (slot value))"
        "(defrule over (reading (zone north) (value ?v)) (limit (zone north) (value ?m&:(> ?v ?m))) =>)");
    const std::vector<IIEValue> values{MakeAtom("s-17"), MakeAtom("north"), MakeInteger(120), MakeAtom("kPa"),
                                       MakeInteger(86400)};
    for (auto _ : state) {
        int32_t index = engine->Assert(MakeFact(*engine, "reading", values));
        if (index < 0) {
            state.SkipWithError("the fact was refused");
            break;
        }
        engine->RetractIndex(index);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssertRetract5Slots);

// Activations filed into an agenda that already holds many: ten rules of
// five saliences match each tick; one tick is asserted and retracted per
// iteration. Arg 0: the strategy (0 depth, 1 breadth); arg 1: ticks held.
void BM_AgendaInsertion(benchmark::State& state) {
    std::string program = "(deftemplate tick (slot n))";
    for (int r = 0; r < 10; ++r)
        program += "(defrule r" + std::to_string(r) + " (declare (salience " + std::to_string(r % 5) +
                   ")) (tick (n ?n)) =>)";
    auto engine = EngineWith(program);
    engine->SetStrategy(state.range(0) == 0 ? TSearchStrategy::ssDepthFirst : TSearchStrategy::ssBreadthFirst);
    const int held = int(state.range(1));
    for (int i = 0; i < held; ++i) engine->Assert(MakeFact(*engine, "tick", {MakeInteger(i)}));
    if (engine->Agenda().Count() != 10 * held) state.SkipWithError("unexpected agenda size");
    const std::vector<IIEValue> tick{MakeInteger(-1)};
    for (auto _ : state) {
        int32_t index = engine->Assert(MakeFact(*engine, "tick", tick));
        engine->RetractIndex(index);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_AgendaInsertion)->ArgsProduct({{0, 1}, {100, 2000}})->ArgNames({"breadth", "held"});

}  // namespace
}  // namespace ie

BENCHMARK_MAIN();
