// The floor for the whole run: the input read at once, every value parsed with std::from_chars,
// the whole output formatted with std::to_chars into one buffer and written at once. No
// dialogue logic, no error handling, no streaming; it assumes well-formed input.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One buffer, allocated once with room for the whole output (as the input's size bounds it).
struct Out {
    explicit Out(std::size_t capacity)
        : buffer(static_cast<char*>(std::malloc(capacity))), end(buffer + capacity) {}
    ~Out() { std::free(buffer); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    template <std::size_t N>
    void put(const char (&s)[N]) {
        std::memcpy(at, s, N - 1);
        at += N - 1;
    }
    void put(double v) { at = std::to_chars(at, end, v, std::chars_format::general, 6).ptr; }
    void put(int v) { at = std::to_chars(at, end, v).ptr; }

    char* buffer;
    char* end;
    char* at = buffer;
};

struct In {
    std::string text;
    std::size_t at = 0;
    void skip() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) {
            ++at;
        }
    }
    template <class T>
    T next() {
        skip();
        T v{};
        at = static_cast<std::size_t>(
            std::from_chars(text.data() + at, text.data() + text.size(), v).ptr - text.data());
        return v;
    }
};

std::vector<double> enter(In& in, Out& out) {
    out.put(" -> Vvedit poryadok [n>=2]: ");
    const int n = in.next<int>();
    std::vector<double> k(static_cast<std::size_t>(n) + 1);
    for (int i = n; i >= 0; --i) {
        out.put("Enter [ ");
        out.put(i);
        out.put(" ] = ");
        k[static_cast<std::size_t>(i)] = in.next<double>();
    }
    return k;
}

void show(Out& out, const std::vector<double>& k) {
    for (int i = static_cast<int>(k.size()) - 1; i >= 1; --i) {
        out.put("(");
        out.put(k[static_cast<std::size_t>(i)]);
        out.put(")*x^");
        out.put(i);
        out.put(" + ");
    }
    out.put("(");
    out.put(k[0]);
    out.put(")\n");
}

}  // namespace

int main() {
    In in;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) {
        in.text.append(chunk, got);
    }
    // Each coefficient of 18 or more characters gives at most six terms of at most 50.
    Out out(in.text.size() * 18 + (1 << 20));
    const std::vector<double> p1 = enter(in, out);
    const std::vector<double> p2 = enter(in, out);
    show(out, p1);
    show(out, p2);
    out.put("\n -> Pohidna = ");
    int i = static_cast<int>(p1.size()) - 1;
    for (; i > 1; --i) {
        out.put("(");
        out.put(i * p1[static_cast<std::size_t>(i)]);
        out.put(")*x^");
        out.put(i - 1);
        out.put(" + ");
    }
    out.put("(");
    out.put(p1[1]);
    out.put(")\n -> Pervisna = ");
    for (i = static_cast<int>(p1.size()) - 1; i >= 1; --i) {
        out.put("(");
        out.put(p1[static_cast<std::size_t>(i)] / (i + 1));
        out.put(")*x^");
        out.put(i + 1);
        out.put(" + ");
    }
    out.put("(");
    out.put(p1[0]);
    out.put(")*x\n\n\n");
    std::vector<double> sum(std::max(p1.size(), p2.size()));
    std::vector<double> difference(sum.size());
    for (std::size_t j = 0; j < sum.size(); ++j) {
        const double a = j < p1.size() ? p1[j] : 0.0;
        const double b = j < p2.size() ? p2[j] : 0.0;
        sum[j] = a + b;
        difference[j] = a - b;
    }
    out.put("p3 = (p1+p2) = ");
    show(out, sum);
    out.put("p3 = (p1-p2) = ");
    show(out, difference);
    out.put("\n\n");
    std::fwrite(out.buffer, 1, static_cast<std::size_t>(out.at - out.buffer), stdout);
    return 0;
}
