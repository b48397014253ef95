// Dialect adapter throughput: client statements translated per second, from
// scratch and through the translation cache the server keeps.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "server/dialect/dialect.h"
#include "server/dialect/translation_cache.h"

namespace {

// The statements of the dialect test corpus ("--@ id" entries); a few typical
// ones when the corpus file is not at hand.
const std::vector<std::string>& Statements() {
    // Built once on first call, with the thread-safe initialisation of a function-local static, so
    // the two threads of the cached case share one list.
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out;
#ifdef VELMORA_DIALECT_CORPUS
        // If the corpus file cannot be opened, getline fails at once and the fallback below takes
        // over.
        std::ifstream in(VELMORA_DIALECT_CORPUS, std::ios::binary);
        std::string line;
        bool inEntry = false;
        while (std::getline(in, line)) {
            // A line starting with "--@ " opens a new entry; lines before the first marker are
            // skipped because inEntry is still false.
            if (line.rfind("--@ ", 0) == 0) {
                out.emplace_back();
                inEntry = true;
            } else if (inEntry) {
                // Joins an entry's lines with newlines and leaves no trailing one; empty lines at
                // an entry's start add nothing.
                if (!out.back().empty()) out.back() += '\n';
                out.back() += line;
            }
        }
#endif
        // Also taken when the file exists but holds no marked entries, so the list is never empty
        // and the modulo and wrap-around below are always defined.
        if (out.empty()) {
            out = {
                "select SYSDATE from DUAL",
                "select c1.*, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC from CLASS c1 where ID='EL0521101'",
                "select t2.ID as PRG_ID, t2.Name, t1.* from DT.STGRAD t1, DT.DEPTPRG t2 where (t2.ID=t1.PRGID(+)) "
                "and t1.stid(+) = :stid and (t2.DEPTID=:DEPTID) and (NVL(t1.DEG1,0)+NVL(t1.DEG,0)>:qMinDEG) order by "
                "t2.ORD1",
                "BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';   update CLASS set DT2=SYSDATE where "
                "ID='EL0521101';  "
                " P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;",
            };
        }
        return out;
    }();
    return statements;
}

void BM_TranslateUncached(benchmark::State& state) {
    const auto& statements = Statements();
    std::size_t i = 0;
    for (auto _ : state) {
        auto result = velmora::dialect::Translate(statements[i]);
        benchmark::DoNotOptimize(result);
        // Cycles round-robin through the corpus, so each statement is timed about equally often.
        if (++i == statements.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(std::to_string(statements.size()) + " corpus statements");
}
BENCHMARK(BM_TranslateUncached);

void BM_TranslateCached(benchmark::State& state) {
    // Static, so every thread and every run of this case uses one cache.
    static velmora::dialect::TranslationCache cache;
    const auto& statements = Statements();
    // Each thread fills the cache before timing, so the timed loop measures only lookups of known
    // statements.
    for (const auto& statement : statements) cache.Translate(statement);  // warm
    // Offsets each thread's start, for example thread 1 of a five-statement list starts at index
    // 1, so the two threads do not ask for the same statement in lockstep.
    std::size_t i = static_cast<std::size_t>(state.thread_index()) % statements.size();
    for (auto _ : state) {
        auto result = cache.Translate(statements[i]);
        benchmark::DoNotOptimize(result);
        if (++i == statements.size()) i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_TranslateCached)->Threads(1)->Threads(2);

// The longest statement of the client, with an outer join to rebuild.
void BM_TranslateOuterJoin(benchmark::State& state) {
    const std::string statement =
        "select\nt2.ID as PRG_ID,\nt2.Name , t2.SEM, t2.KATEY\n,t1.*, t2.XARAKTHR, t2.PKAT1DSC, t2.ISYPOXR, t2.EPIL, "
        "t2.DIMO\nfrom DT.STGRAD t1, DT.DEPTPRG t2\nwhere (t2.ID=t1.PRGID(+)) and (t2.IsMast='1') \nand t1.stid(+) = "
        ":stid  and  (t2.DEPTID=:DEPTID)\nand ( (t2.ISACTIVE='1') or (NVL(t1.DEG1,0)+NVL(t1.DEG2,0)+NVL(t1.DEG,0)>0) "
        ")\n"
        "and (NVL(t1.DEG1,0)+NVL(t1.DEG2,0)+NVL(t1.DEG,0)>:qMinDEG) \norder by t2.ORD1";
    // Translates the same text from scratch on every iteration, with no cache.
    for (auto _ : state) {
        auto result = velmora::dialect::Translate(statement);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_TranslateOuterJoin);

}  // namespace

BENCHMARK_MAIN();
