// The memory and string functions that the compiler's code calls: no C library is linked in, and
// these four are all that the program's code asks for. Each is one string instruction of the
// processor, which works on DS:SI and ES:DI (DS and ES both the program's one segment, from the
// start) and counts in CX, forwards (the start-up clears the direction flag). An offset and a
// count in the segment fit in 16 bits; the registers' high halves, zero, are left so.

#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t size) {
  void* to = destination;
  asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(size) : : "memory");
  return destination;
}

void* memset(void* destination, int value, std::size_t size) {
  void* to = destination;
  asm volatile("rep stosb" : "+D"(to), "+c"(size) : "a"(value) : "memory");
  return destination;
}

void* memchr(const void* bytes, int value, std::size_t size) {
  if (size == 0) return nullptr;
  void* after = nullptr;  // DI, from `bytes` on; C's memchr gives a pointer that may be written
  bool found = false;     // ZF: the scan stopped on a byte equal to AL, and DI is one past it
  asm volatile("repne scasb"
               : "=D"(after), "+c"(size), "=@ccz"(found)
               : "0"(bytes), "a"(value)
               : "memory");
  return found ? static_cast<char*>(after) - 1 : nullptr;
}

std::size_t strlen(const char* text) {
  const char* at = text;
  std::size_t count = 0xffff;  // down by one for each byte scanned, the NUL included
  asm volatile("repne scasb" : "+D"(at), "+c"(count) : "a"(0) : "memory", "cc");
  return 0xfffe - count;
}

}  // extern "C"
