// Throughput of the traffic cipher on typical (1 KiB) and large (64 KiB)
// messages; reports bytes per second of plain text.
#include <benchmark/benchmark.h>

#include <string>

#include "wire/traffic_cipher.h"

namespace {

using velmora::wire::TrafficCipher;

std::string Text(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 31 + 7);
    return text;
}

void BM_Encrypt(benchmark::State& state) {
    const TrafficCipher cipher("bench key");
    const std::string plain = Text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string enciphered = cipher.Encrypt(plain);
        benchmark::DoNotOptimize(enciphered);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Decrypt(benchmark::State& state) {
    const TrafficCipher cipher("bench key");
    const std::string enciphered = cipher.Encrypt(Text(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        std::string plain = cipher.Decrypt(enciphered);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// One object shared by two threads, as a server may share it between sessions.
void BM_EncryptShared(benchmark::State& state) {
    static const TrafficCipher cipher("bench key");
    const std::string plain = Text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string enciphered = cipher.Encrypt(plain);
        benchmark::DoNotOptimize(enciphered);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Encrypt)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_Decrypt)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_EncryptShared)->Arg(1 << 10)->Threads(2);

}  // namespace

BENCHMARK_MAIN();
