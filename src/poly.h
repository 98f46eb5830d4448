// polynom: one polynomial in one real variable, with its console entry and printing.
#ifndef POLYNOM_POLY_H
#define POLYNOM_POLY_H

#include <cstddef>
#include <vector>

#include "coefficient_storage.h"
#include "text_out.h"

struct Console;

// A polynomial's coefficients, in storage that large arrays take with few page faults.
using Coefficients = std::vector<double, storage::Allocator<double>>;

// koef[i] is the coefficient of x^i for i < n; the leading coefficient stays even when it is 0.
class polynom {
  public:
    polynom() = default;
    explicit polynom(int count);  // count zero coefficients
    polynom(const polynom& other);
    polynom(polynom&& other) noexcept;
    polynom& operator=(const polynom& other);
    polynom& operator=(polynom&& other) noexcept;
    ~polynom() = default;

    // Console entry: the order (at least 2), then each coefficient from the highest power down.
    // Without a console, the process's own.
    void CreatePoly(Console& con);
    // Sets the count from the order entered; the coefficients are then all 0 until EnterKoef.
    void EnterN(Console& con);
    void EnterKoef(Console& con);
    static double EnterX(Console& con);
    void CreatePoly();
    void EnterN();
    void EnterKoef();
    static double EnterX();

    // One line each: the polynomial, its derivative (Poh, for "pohidna") and its antiderivative
    // (Per, for "pervisna").
    void ShowPoly(TextOut& out) const;
    void CalculatePoh(TextOut& out) const;
    void CalculatePer(TextOut& out) const;
    void ShowPoly() const;
    void CalculatePoh() const;
    void CalculatePer() const;

    [[nodiscard]] double CalculatePoly(double x) const;

    polynom& operator+=(const polynom& other);
    polynom& operator-=(const polynom& other);
    polynom operator+(const polynom& other) const;
    polynom operator-(const polynom& other) const;

    [[nodiscard]] int GetN() const { return n; }
    // The coefficient of x^i; 0 for an index the polynomial does not hold, and for every index
    // while its values are all still 0 and none is stored.
    [[nodiscard]] double GetKoef(int i) const {
        return i >= 0 && static_cast<std::size_t>(i) < koef.size()
                   ? koef[static_cast<std::size_t>(i)]
                   : 0.0;
    }
    // Throws std::out_of_range for an index the polynomial does not hold.
    void SetKoef(int i, double value);

  private:
    polynom(const polynom& source, int count);  // source's coefficients in room for count
    // Where a loop from the coefficient of x^top down finds each value: for values all still 0,
    // one 0 that it never leaves.
    struct Descent {
        const double* here;
        std::ptrdiff_t step;
        void next() { here -= step; }
    };
    [[nodiscard]] Descent descent(int top) const;
    template <class Op>
    polynom& combine(const polynom& other, Op op);

    // n is the count of coefficients, the order plus one (the order prompt's [n>=2] is the order
    // itself); koef ("Koef" in the names) the coefficients: n values, or none while all still 0.
    int n = 0;
    Coefficients koef;
};

#endif  // POLYNOM_POLY_H
