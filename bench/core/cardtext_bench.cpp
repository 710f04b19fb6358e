// Card text on large and hostile inputs: cloze texts full of openings that never close, long
// sentences to emphasise in, and long transcriptions read in every language.
#include <benchmark/benchmark.h>

#include <string>

#include "cloze.h"
#include "markup.h"
#include "pronounce.h"

namespace tessalo::core {
namespace cardtext_bench {

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += piece;
  return text;
}

// Every "{{c1::" opens a body whose close must be looked for; none is found.
void BM_ClozeUnclosedOpenings(benchmark::State& state) {
  const auto text = repeated("{{c1::{{", static_cast<std::size_t>(state.range(0))) + "}}";
  for (auto _ : state) benchmark::DoNotOptimize(cloze::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ClozeUnclosedOpenings)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ClozeRenderNote(benchmark::State& state) {
  const auto text = repeated("The capital of {{c1::France}} is {{c2::Paris::a city}}. ",
                             static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(cloze::render(text, 2));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ClozeRenderNote)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_EmphasizePhrase(benchmark::State& state) {
  const auto text = repeated("Él se **levanta** temprano and makes up stories; she studied. ",
                             static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(markup::emphasize(text, "make up"));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EmphasizePhrase)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_GuideWithoutLanguage(benchmark::State& state) {
  const auto text =
      repeated("/ˈtʃokolate/ [ˌɹiˈæktʃən] ... ", static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pronounce::guide(text, std::nullopt));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_GuideWithoutLanguage)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace cardtext_bench
}  // namespace tessalo::core
