// Writing one term and reading one value, each beside the plain standard-stream form; a long
// line pasted into the line editor.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "line_edit.h"
#include "text_in.h"
#include "text_out.h"

namespace {

// A sink that keeps nothing, so that only the formatting is measured.
class NullSink : public ByteSink {
  public:
    void write(const char*, std::size_t size) override { benchmark::DoNotOptimize(size); }
};

// The fixed seed makes each call return the same 4096 values, so both forms of an operation are
// timed on equal data.
std::vector<double> sample_values() {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    std::vector<double> values(4096);
    for (double& v : values) {
        v = value(random);
    }
    return values;
}

std::string sample_text() {
    std::ostringstream os;
    // Seventeen significant digits identify a double exactly, so the readers are timed on long
    // numbers, not on ones rounded to the stream's default six.
    os.precision(17);
    for (const double v : sample_values()) {
        os << v << '\n';
    }
    return os.str();
}

void WriteTerm_TextOut(benchmark::State& state) {
    const std::vector<double> values = sample_values();
    NullSink sink;
    TextOut out(sink);
    std::size_t i = 0;
    for (auto _ : state) {
        // The values repeat after 4096 terms, but the exponent is the running count, so the terms
        // get slowly longer as the run goes on.
        out << '(' << values[i % values.size()] << ")*x^" << static_cast<int>(i) << " + ";
        ++i;
    }
    out.flush();
}
BENCHMARK(WriteTerm_TextOut);

void WriteTerm_Ostream(benchmark::State& state) {
    const std::vector<double> values = sample_values();
    std::ostringstream out;
    std::size_t i = 0;
    for (auto _ : state) {
        out << "(" << values[i % values.size()] << ")"
            << "*x^" << static_cast<int>(i) << " + ";
        // The string stream keeps what it is given, so it is emptied after every 4096 terms;
        // otherwise its text would grow with the number of iterations.
        if (++i % 4096 == 0) {
            out.str("");
        }
    }
}
BENCHMARK(WriteTerm_Ostream);

void ReadValue_TextIn(benchmark::State& state) {
    const std::string text = sample_text();
    for (auto _ : state) {
        // A pass uses up its input, so each one needs a new stream and reader; they are built with
        // the clock stopped, leaving only the parsing timed.
        state.PauseTiming();
        std::istringstream is(text);
        StreamSource source(is);
        TextIn in(source);
        state.ResumeTiming();
        double v = 0;
        // As many reads as sample_text() wrote values, so a pass does not run into the end of the
        // text.
        for (int k = 0; k < 4096; ++k) {
            in.read(v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(ReadValue_TextIn);

void ReadValue_Istream(benchmark::State& state) {
    const std::string text = sample_text();
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in(text);
        state.ResumeTiming();
        double v = 0;
        for (int k = 0; k < 4096; ++k) {
            in >> v;
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(ReadValue_Istream);

// A line of coefficients pasted at a terminal, as the line editor takes it: in reads of 4 KiB,
// its screen drawn after each, then Enter.
void PasteLine_Editor(benchmark::State& state) {
    std::string line;
    // Whole six-character items are added, so the line may end slightly past the size asked for:
    // 1048576 gives 174763 items, 1048578 characters.
    while (line.size() < static_cast<std::size_t>(state.range(0))) {
        line += "-12.5 ";
    }
    for (auto _ : state) {
        edit::Editor editor;
        std::string screen;
        editor.begin(" -> Vvedit poryadok [n>=2]: ", 80, screen);
        for (std::size_t at = 0; at < line.size(); at += 4096) {
            screen.clear();
            // substr shortens the last piece to what is left: 1048578 characters make 256 full
            // pieces and one of 2.
            editor.take(std::string_view(line).substr(at, 4096), screen);
        }
        benchmark::DoNotOptimize(editor.take("\r", screen));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PasteLine_Editor)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
