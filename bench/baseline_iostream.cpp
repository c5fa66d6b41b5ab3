// The dialogue as a C++ programmer writes it with the standard streams as they come: std::cin
// tied to std::cout, both in step with C stdio. The mean comes out in the streams' default
// format (six significant digits), which costs the same as srednia's six decimals.

#include <iostream>

float sr_oc(short n) {
  short x = 0;
  float y = 0;
  for (short i = 0; i < n; i++) {
    std::cout << "Ocenka examena" << i + 1 << ":";
    std::cin >> x;
    y = y + x;
  }
  y = y / n;
  return y;
}

int main() {
  short kol = 0;
  std::cout << "Vasha perv programma\n";
  std::cout << "visiliaet srednuu ocenku\n";
  std::cout << "Vvedite kolichestvo examenov:";
  std::cin >> kol;
  const float sr = sr_oc(kol);
  std::cout << "Vasha srednia ocenka:" << sr;
  std::cin.get();  // the key
  return 0;
}
