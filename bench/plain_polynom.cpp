// The same dialogue written plainly with the standard streams: tied std::cin and std::cout,
// one << per value and std::endl at every line end. The reference for speed and for the text.
#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// The index of a coefficient is its power, though the highest is asked for first: order 2 fills
// k[2], k[1], then k[0].
std::vector<double> enter() {
    int n = 0;
    do {
        std::cout << " -> Vvedit poryadok [n>=2]: ";
        std::cin >> n;
    } while (n <= 1);
    // The loop above lets only orders of 2 or more through, so there are at least three
    // coefficients and main can use p1[1] without a check.
    std::vector<double> k(static_cast<std::size_t>(n) + 1);
    for (int i = n; i >= 0; --i) {
        std::cout << "Enter [ " << i << " ] = ";
        std::cin >> k[static_cast<std::size_t>(i)];
    }
    return k;
}

// Needs at least one coefficient, as k[0] is printed unconditionally. {3, 2, 1} gives (1)*x^2 +
// (2)*x^1 + (3).
void show(const std::vector<double>& k) {
    for (int i = static_cast<int>(k.size()) - 1; i >= 1; --i) {
        std::cout << "(" << k[static_cast<std::size_t>(i)] << ")"
                  << "*x^" << i << " + ";
    }
    std::cout << "(" << k[0] << ")" << std::endl;
}

std::vector<double> combine(const std::vector<double>& a, const std::vector<double>& b,
                            double sign) {
    // Starts as zeros, so powers that the shorter polynomial lacks count as 0: {1, 2} minus {1, 1,
    // 4} gives {0, 1, -4}.
    std::vector<double> r(std::max(a.size(), b.size()));
    std::copy(a.begin(), a.end(), r.begin());
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Only whether sign is positive matters; its size scales nothing.
        r[i] = sign > 0 ? r[i] + b[i] : r[i] - b[i];
    }
    return r;
}

}  // namespace

int main() {
    const std::vector<double> p1 = enter();
    const std::vector<double> p2 = enter();
    show(p1);
    show(p2);
    std::cout << std::endl;
    std::cout << " -> Pohidna = ";
    int i = static_cast<int>(p1.size()) - 1;
    for (; i > 1; --i) {
        std::cout << "(" << i * p1[static_cast<std::size_t>(i)] << ")"
                  << "*x^" << i - 1 << " + ";
    }
    // The loop leaves i at 1, so this is the derivative's constant term: {5, 4, 3} prints (6)*x^1
    // + (4).
    std::cout << "(" << i * p1[static_cast<std::size_t>(i)] << ")" << std::endl;
    std::cout << " -> Pervisna = ";
    for (i = static_cast<int>(p1.size()) - 1; i >= 1; --i) {
        // The coefficient is a double, so the division keeps its fraction: 1 at power 2 becomes
        // 0.333333 at power 3.
        std::cout << "(" << p1[static_cast<std::size_t>(i)] / (i + 1) << ")"
                  << "*x^" << i + 1 << " + ";
    }
    std::cout << "(" << p1[0] << ")*x" << std::endl;
    std::cout << std::endl << std::endl;
    std::cout << "p3 = (p1+p2) = ";
    show(combine(p1, p2, 1));
    std::cout << "p3 = (p1-p2) = ";
    show(combine(p1, p2, -1));
    std::cout << std::endl << std::endl;
    return 0;
}
