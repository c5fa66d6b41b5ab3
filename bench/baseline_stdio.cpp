// The dialogue as a programmer writes it with C stdio: printf and scanf. Unlike srednia and
// std::cout, stdio does not flush its output before a read when the output is not a terminal,
// so its prompts leave in blocks; with FLUSH_BEFORE_EACH_READ it flushes as srednia must.

#include <cstdio>

namespace {

void read_number(short& target) {
#ifdef FLUSH_BEFORE_EACH_READ
  std::fflush(stdout);
#endif
  if (std::scanf("%hd", &target) != 1) return;  // a failed read leaves the grade as it was
}

}  // namespace

float sr_oc(short n) {
  short x = 0;
  float y = 0;
  for (short i = 0; i < n; i++) {
    std::printf("Ocenka examena%d:", i + 1);
    read_number(x);
    y = y + x;
  }
  y = y / n;
  return y;
}

int main() {
  short kol = 0;
  std::printf("Vasha perv programma\n");
  std::printf("visiliaet srednuu ocenku\n");
  std::printf("Vvedite kolichestvo examenov:");
  read_number(kol);
  const float sr = sr_oc(kol);
  std::printf("Vasha srednia ocenka:%g", static_cast<double>(sr));
  std::getchar();  // the key
  return 0;
}
