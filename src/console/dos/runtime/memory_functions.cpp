// The memory and string functions that the compiler's code calls: no C library is linked in, and
// these three are all that the program's code asks for.
// Simple byte loops; the program moves a few kilobytes at most.

#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t size) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  while (size-- != 0) *to++ = *from++;
  return destination;
}

void* memset(void* destination, int value, std::size_t size) {
  auto* to = static_cast<unsigned char*>(destination);
  while (size-- != 0) *to++ = static_cast<unsigned char>(value);
  return destination;
}

std::size_t strlen(const char* text) {
  std::size_t size = 0;
  while (text[size] != '\0') ++size;
  return size;
}

}  // extern "C"
