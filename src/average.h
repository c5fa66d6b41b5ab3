#pragma once

#include <cstdint>

// Asks for the grade of each of `n` exams and gives back their mean, in single precision.
float sr_oc(std::int16_t n);
