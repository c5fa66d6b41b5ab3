// Asks for the number of exams and each grade, and shows their mean.

#include <cstdint>

#include "average.h"
#include "console.h"

int main() {
  std::int16_t kol = 0;
  float sr = 0;

  clrscr();
  cout << "Vasha perv programma\n";
  cout << "visiliaet srednuu ocenku\n";
  cout << "Vvedite kolichestvo examenov:";
  cin >> kol;
  sr = sr_oc(kol);
  cout << "Vasha srednia ocenka:" << sr;
  getch();
  return 0;
}
