// The review of a run's proposal before printing: opening the list over 40,000 units (the
// line values made, the window drawn, the foot's count and total) and going through it, on a
// memory console. A page down or a line down draws one page at most, whatever the length of
// the list: compare the per-key times of the short and the long list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "format/dates.h"
#include "forms/review_list.h"
#include "platform/program_state.h"
#include "screen/keyboard.h"
#include "startup/session.h"
#include "support/fake_services.h"

namespace {

using namespace zem;

// A proposal as a run's selection gives it: one line per kept unit, 40 units a property.
std::vector<ProposalLine> Proposal(int units) {
  std::vector<ProposalLine> lines;
  lines.reserve(static_cast<size_t>(units));
  for (int i = 0; i < units; ++i) {
    const std::string property = std::to_string(1000 + i / 40).substr(1);
    const std::string unit = std::to_string(1000 + i % 40 + 1).substr(1);
    ProposalLine line;
    line.Unit = PackDigits("0" + property + "0" + unit);
    line.Owner = "PROPIETARI " + std::to_string(i);
    line.Count = 1 + i % 5;
    line.Total = 4575.0 * line.Count;
    lines.push_back(std::move(line));
  }
  return lines;
}

class Screen {
 public:
  Screen() {
    ResetProgramState();
    Session().WorkDir = "/work/";
    services_.files.MakeDir("/work");
    services_.console.set_empty_poll_limit(1000);
  }
  ~Screen() { ResetProgramState(); }
  void Push(int16_t key, int times = 1) {
    const auto raw = static_cast<uint16_t>(key);
    for (int i = 0; i < times; ++i) {
      services_.console.Push(key < 256 ? platform::InputEvent::Key(static_cast<uint8_t>(key))
                                       : platform::InputEvent::Key(0, raw >> 8));
    }
  }

 private:
  platform::FakeServices services_;
};

// Opening and leaving at once: the proposal's values made and the list opened.
void BM_OpenProposal(benchmark::State& state) {
  Screen screen;
  const int units = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<ProposalLine> lines = Proposal(units);
    screen.Push(keys::kEsc);
    benchmark::DoNotOptimize(RunReviewList(lines, true, {}));
  }
  state.counters["units"] = units;
}
BENCHMARK(BM_OpenProposal)->Arg(400)->Arg(40000)->Unit(benchmark::kMillisecond);

// 100 pages down, 100 lines down and a line left out on each: the time a key takes.
void BM_ScrollProposal(benchmark::State& state) {
  Screen screen;
  std::vector<ProposalLine> lines = Proposal(static_cast<int>(state.range(0)));
  constexpr int kKeys = 300;
  for (auto _ : state) {
    screen.Push(keys::kPgDn, 100);
    for (int i = 0; i < 100; ++i) {
      screen.Push(keys::kDown);
      screen.Push(keys::kSpace);
    }
    screen.Push(keys::kEsc);
    benchmark::DoNotOptimize(RunReviewList(lines, true, {}));
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ScrollProposal)->Arg(2000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
