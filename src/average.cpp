#include "average.h"

#include <cfloat>

#include "console.h"

// The sum and the mean are IEEE single precision, each step rounded to it: a sum held wider
// would give other means (513 grades of 32767 give 32767.001953 only in single precision).
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in single precision");
#ifdef __FAST_MATH__
#error "the mean must be computed with IEEE arithmetic, without -ffast-math"
#endif

float sr_oc(std::int16_t n) {
  std::int16_t x = 0;
  float y = 0;
  for (std::int16_t i = 0; i < n; i++) {
    cout << "Ocenka examena" << i + 1 << ":";
    cin >> x;
    y = y + x;
  }
  y = y / n;
  return y;
}
