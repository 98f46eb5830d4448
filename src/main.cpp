// polynom: reads two polynomials, prints them, the derivative and the antiderivative of the
// first, their sum and their difference, then waits for a key.
#include <new>
#include <ostream>
#include <stdexcept>

#include "console.h"
#include "main.h"
#include "poly.h"
#include "text_stream.h"

int run(Console& con, void (*pause)(TextOut&)) {
    try {
        polynom p1;
        polynom p2;
        polynom p3;
        p1.CreatePoly(con);
        p2.CreatePoly(con);
        p1.ShowPoly(con.out);
        p2.ShowPoly(con.out);
        con.out.endl();
        p1.CalculatePoh(con.out);
        p1.CalculatePer(con.out);
        con.out.endl();
        con.out.endl();
        p3 = p1 + p2;
        con.out << "p3 = (p1+p2) = ";
        p3.ShowPoly(con.out);
        p3 = p1 - p2;
        con.out << "p3 = (p1-p2) = ";
        p3.ShowPoly(con.out);
        con.out.endl();
        con.out.endl();
        if (pause != nullptr) {
            pause(con.out);
        }
        return status_ok;
    } catch (const input_ended& e) {
        con.err << "polynom: " << e.what() << '\n';
        return status_input_ended;
    } catch (const output_failed& e) {
        con.err << "polynom: " << e.what() << '\n';
        return status_output_failed;
    } catch (const std::bad_alloc&) {
        con.err << "polynom: not enough memory for the coefficients\n";
        return status_out_of_memory;
    } catch (const std::length_error&) {
        con.err << "polynom: not enough memory for the coefficients\n";
        return status_out_of_memory;
    }
}

#if !defined(POLYNOM_NO_MAIN)
int main() {
    prepare_process();
    return run(standard_console(), wait_for_key);
}
#endif
