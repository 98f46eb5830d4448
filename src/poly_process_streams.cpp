// The forms of polynom's console entry and printing without a console argument, bound to the
// process's own console: kept apart, so that the class itself knows nothing of the platform.
#include "console.h"
#include "poly.h"
#include "process_streams.h"

void polynom::CreatePoly() {
    CreatePoly(standard_console());
}
void polynom::EnterN() {
    EnterN(standard_console());
}
void polynom::EnterKoef() {
    EnterKoef(standard_console());
}
double polynom::EnterX() {
    return EnterX(standard_console());
}
void polynom::ShowPoly() const {
    ShowPoly(standard_console().out);
}
void polynom::CalculatePoh() const {
    CalculatePoh(standard_console().out);
}
void polynom::CalculatePer() const {
    CalculatePer(standard_console().out);
}
