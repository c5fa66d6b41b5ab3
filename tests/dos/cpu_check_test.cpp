// The first instructions of SREDNIA.COM on the processors that DOSBox cannot be: an 8086 or 8088
// and a 286 in real mode, beside the 386 as it is in real mode and in a memory manager's virtual
// 8086 mode. The file's own bytes, from its first on, are run by an interpreter of a few 8086
// instructions (those the start-up's check and its message need; any other stops the run, a
// 386 one among them) over a FLAGS register that behaves as each processor's does:
//   - 8086 and 8088 (and 186): bits 12-15 always read set;
//   - 286 in real mode: bits 12-15 always read clear, whatever POPF is given;
//   - 386: IOPL (bits 12-13) and NT (14) take what POPF gives, bit 15 reads clear; in virtual
//     8086 mode POPF leaves IOPL as it is (3 here).
// On every one bit 1 reads set and bits 3 and 5 clear. On the older ones the program must write
// its message to standard error and end with errorlevel 1 before anything else; on the 386 it
// must reach its 386 start-up (the symbol srednia_dos_386, in the linker's map) by a jump,
// having called DOS for nothing, with the stack and the flags as DOS gave them.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Processor {
  const char* name;
  std::uint16_t always_set;
  std::uint16_t writable;  // by POPF and by the arithmetic
  std::uint16_t flags_at_start;
  bool is_386;
};

constexpr unsigned kArithmetic = 0x08d5;  // OF, SF, ZF, AF, PF, CF
constexpr unsigned kTrap = 0x0100;

// IF is set at the start, as DOS starts a program.
constexpr Processor kProcessors[] = {
    {"8086 or 8088", 0xf002, 0x0fd5, 0xf202, false},
    {"286 in real mode", 0x0002, 0x0fd5, 0x0202, false},
    {"386 in real mode", 0x0002, 0x7fd5, 0x0202, true},
    {"386 in real mode, IOPL 3 and NT left set", 0x0002, 0x7fd5, 0x7202, true},
    {"386 in virtual 8086 mode, IOPL 3", 0x3002, 0x4fd5, 0x3202, true},
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>{in}, {}};
}

// The address of `symbol` in the linker's map of a DOS program; 0 when it is not there.
std::uint16_t map_address(const std::string& map, const std::string& symbol) {
  std::istringstream lines(map);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>{words}, {}};
    if (w.size() >= 5 && w.back() == symbol) {
      return static_cast<std::uint16_t>(std::stoul(w[0], nullptr, 16));
    }
  }
  return 0;
}

enum class End { kExit, kReached386, kUnknownInstruction, kUnknownCall, kTrapFlag, kTooLong };

std::ostream& operator<<(std::ostream& out, End end) {
  constexpr const char* kNames[] = {"the DOS exit",           "the 386 start-up",
                                    "an unknown instruction", "an unknown call",
                                    "the trap flag set",      "no end"};
  return out << kNames[static_cast<int>(end)];
}

struct Outcome {
  End end = End::kTooLong;
  std::uint16_t ip = 0;              // where the run ended
  std::vector<std::string> written;  // what each write of DOS was given, "HANDLE:bytes"
  int exit_code = -1;
  std::uint16_t sp = 0;
  std::uint16_t flags = 0;
  bool jumped = false;  // the last instruction was a jump taken
};

class Machine {
 public:
  Machine(const std::string& program, const Processor& cpu) : cpu_(cpu) {
    for (std::size_t i = 0; i < program.size() && 0x100 + i < memory_.size(); ++i) {
      memory_[0x100 + i] = static_cast<std::uint8_t>(program[i]);
    }
    reg_[kSp] = 0xfffe;  // DOS pushes a zero word for a .COM program's final return
    flags_ = cpu.flags_at_start;
  }

  Outcome run(std::uint16_t start_386) {
    Outcome r;
    for (int steps = 0; steps < 1000; ++steps) {
      if (ip_ == start_386) {
        r.end = End::kReached386;
        break;
      }
      r.jumped = false;
      const End end = step(r);
      if (end != End::kTooLong) {
        r.end = end;
        break;
      }
      if ((flags_ & kTrap) != 0) {
        r.end = End::kTrapFlag;  // the processor would now trap after every instruction
        break;
      }
    }
    r.ip = ip_;
    r.sp = reg_[kSp];
    r.flags = flags_;
    return r;
  }

 private:
  static constexpr std::size_t kAx = 0, kCx = 1, kDx = 2, kBx = 3, kSp = 4;

  std::uint8_t fetch() { return memory_[ip_++]; }
  std::uint16_t fetch16() {
    const std::uint16_t low = fetch();
    return static_cast<std::uint16_t>(low | fetch() << 8);
  }
  void push(std::uint16_t value) {
    reg_[kSp] = static_cast<std::uint16_t>(reg_[kSp] - 2);
    memory_[reg_[kSp]] = static_cast<std::uint8_t>(value);
    memory_[static_cast<std::uint16_t>(reg_[kSp] + 1)] = static_cast<std::uint8_t>(value >> 8);
  }
  std::uint16_t pop() {
    const std::uint16_t value = static_cast<std::uint16_t>(
        memory_[reg_[kSp]] | memory_[static_cast<std::uint16_t>(reg_[kSp] + 1)] << 8);
    reg_[kSp] = static_cast<std::uint16_t>(reg_[kSp] + 2);
    return value;
  }

  // A register operand: 16 bits, or 8 (AL CL DL BL AH CH DH BH).
  [[nodiscard]] unsigned get(std::size_t r, bool wide) const {
    if (wide) return reg_[r];
    return r < 4 ? reg_[r] & 0xffu : reg_[r - 4] >> 8;
  }
  void set(std::size_t r, bool wide, unsigned value) {
    if (wide) {
      reg_[r] = static_cast<std::uint16_t>(value);
    } else if (r < 4) {
      reg_[r] = static_cast<std::uint16_t>((reg_[r] & 0xff00) | (value & 0xff));
    } else {
      reg_[r - 4] = static_cast<std::uint16_t>((reg_[r - 4] & 0x00ff) | (value & 0xff) << 8);
    }
  }

  // ADD OR ADC SBB AND SUB XOR CMP (`op` 0-7), with the flags they leave.
  unsigned alu(int op, unsigned a, unsigned b, bool wide) {
    const unsigned mask = wide ? 0xffffu : 0xffu;
    const unsigned sign = wide ? 0x8000u : 0x80u;
    const unsigned carry_in = (op == 2 || op == 3) ? (flags_ & 1u) : 0u;
    unsigned r = 0;
    unsigned f = 0;
    switch (op) {
      case 0:
      case 2:
        r = a + b + carry_in;
        if (r > mask) f |= 0x0001;
        if (((a ^ r) & (b ^ r) & sign) != 0) f |= 0x0800;
        break;
      case 3:
      case 5:
      case 7:
        r = a - b - carry_in;
        if (a < b + carry_in) f |= 0x0001;
        if (((a ^ b) & (a ^ r) & sign) != 0) f |= 0x0800;
        break;
      case 1:
        r = a | b;
        break;
      case 4:
        r = a & b;
        break;
      default:
        r = a ^ b;
        break;
    }
    r &= mask;
    if (op != 1 && op != 4 && op != 6 && ((a ^ b ^ r) & 0x10) != 0) f |= 0x0010;
    if (r == 0) f |= 0x0040;
    if ((r & sign) != 0) f |= 0x0080;
    unsigned ones = r & 0xff;
    ones ^= ones >> 4;
    ones ^= ones >> 2;
    ones ^= ones >> 1;
    if ((ones & 1) == 0) f |= 0x0004;
    flags_ = static_cast<std::uint16_t>((flags_ & ~kArithmetic) | f);
    return op == 7 ? a : r;
  }

  [[nodiscard]] bool condition(int cc) const {
    const bool cf = (flags_ & 0x0001) != 0, pf = (flags_ & 0x0004) != 0;
    const bool zf = (flags_ & 0x0040) != 0, sf = (flags_ & 0x0080) != 0;
    const bool of = (flags_ & 0x0800) != 0;
    bool taken = false;
    switch (cc >> 1) {
      case 0:
        taken = of;
        break;
      case 1:
        taken = cf;
        break;
      case 2:
        taken = zf;
        break;
      case 3:
        taken = cf || zf;
        break;
      case 4:
        taken = sf;
        break;
      case 5:
        taken = pf;
        break;
      case 6:
        taken = sf != of;
        break;
      default:
        taken = zf || sf != of;
        break;
    }
    return (cc & 1) != 0 ? !taken : taken;
  }

  // One instruction; kTooLong when the run goes on.
  End step(Outcome& r) {
    const std::uint16_t at = ip_;
    const std::uint8_t op = fetch();
    const bool wide = (op & 1) != 0;
    if (op == 0x9c) {
      push(flags_);
    } else if (op == 0x9d) {
      flags_ = static_cast<std::uint16_t>((pop() & cpu_.writable) | cpu_.always_set);
    } else if (op >= 0x50 && op <= 0x57) {
      push(reg_[op - 0x50u]);
    } else if (op >= 0x58 && op <= 0x5f) {
      reg_[op - 0x58u] = pop();
    } else if (op >= 0xb0 && op <= 0xbf) {
      const bool w = op >= 0xb8;
      set(op & 7u, w, w ? fetch16() : fetch());
    } else if (op < 0x40 && (op & 7) < 6) {
      // The arithmetic and logic of registers: r/m,reg; reg,r/m; AL or AX,imm.
      const int alu_op = op >> 3;
      if ((op & 7) >= 4) {
        const unsigned imm = wide ? fetch16() : fetch();
        set(kAx, wide, alu(alu_op, get(kAx, wide), imm, wide));
      } else {
        const std::uint8_t modrm = fetch();
        if (modrm < 0xc0) return back(at, End::kUnknownInstruction);
        const std::size_t rm = modrm & 7u, reg = (modrm >> 3) & 7u;
        if ((op & 2) == 0) {
          set(rm, wide, alu(alu_op, get(rm, wide), get(reg, wide), wide));
        } else {
          set(reg, wide, alu(alu_op, get(reg, wide), get(rm, wide), wide));
        }
      }
    } else if (op >= 0x80 && op <= 0x83) {
      const std::uint8_t modrm = fetch();
      if (modrm < 0xc0) return back(at, End::kUnknownInstruction);
      const unsigned imm = op == 0x81 ? fetch16()
                           : op == 0x83
                               ? static_cast<std::uint16_t>(static_cast<std::int8_t>(fetch()))
                               : fetch();
      const std::size_t rm = modrm & 7u;
      set(rm, wide, alu((modrm >> 3) & 7, get(rm, wide), imm, wide));
    } else if (op == 0x84 || op == 0x85 || op == 0xa8 || op == 0xa9 || op == 0xf6 || op == 0xf7) {
      // TEST: an AND that keeps only the flags.
      unsigned a = 0, b = 0;
      if (op == 0xa8 || op == 0xa9) {
        a = get(kAx, wide);
        b = wide ? fetch16() : fetch();
      } else {
        const std::uint8_t modrm = fetch();
        if (modrm < 0xc0 || (op >= 0xf6 && (modrm & 0x38) != 0)) {
          return back(at, End::kUnknownInstruction);
        }
        a = get(modrm & 7u, wide);
        b = op >= 0xf6 ? (wide ? fetch16() : fetch()) : get((modrm >> 3) & 7u, wide);
      }
      alu(4, a, b, wide);
    } else if (op == 0x89 || op == 0x8b || op == 0x88 || op == 0x8a) {
      const std::uint8_t modrm = fetch();
      if (modrm < 0xc0) return back(at, End::kUnknownInstruction);
      const std::size_t rm = modrm & 7u, reg = (modrm >> 3) & 7u;
      if ((op & 2) == 0) {
        set(rm, wide, get(reg, wide));
      } else {
        set(reg, wide, get(rm, wide));
      }
    } else if ((op >= 0x70 && op <= 0x7f) || op == 0xeb) {
      const auto displacement = static_cast<std::int8_t>(fetch());
      if (op == 0xeb || condition(op - 0x70)) {
        ip_ = static_cast<std::uint16_t>(ip_ + displacement);
        r.jumped = true;
      }
    } else if (op == 0xe9) {
      const std::uint16_t displacement = fetch16();
      ip_ = static_cast<std::uint16_t>(ip_ + displacement);
      r.jumped = true;
    } else if (op == 0xcd) {
      if (fetch() != 0x21) return back(at, End::kUnknownCall);
      return dos(at, r);
    } else {
      return back(at, End::kUnknownInstruction);
    }
    return End::kTooLong;
  }

  End back(std::uint16_t at, End end) {
    ip_ = at;
    return end;
  }

  // DOS's write (AH=40h) and its end of a program (AH=4Ch).
  End dos(std::uint16_t at, Outcome& r) {
    const unsigned ah = reg_[kAx] >> 8;
    if (ah == 0x4c) {
      r.exit_code = static_cast<int>(reg_[kAx] & 0xff);
      return back(at, End::kExit);
    }
    if (ah != 0x40) return back(at, End::kUnknownCall);
    std::string bytes = std::to_string(reg_[kBx]) + ":";
    for (unsigned i = 0; i < reg_[kCx]; ++i) {
      bytes += static_cast<char>(memory_[static_cast<std::uint16_t>(reg_[kDx] + i)]);
    }
    r.written.push_back(bytes);
    reg_[kAx] = reg_[kCx];
    flags_ = static_cast<std::uint16_t>(flags_ & ~1u);
    return End::kTooLong;
  }

  const Processor& cpu_;
  std::array<std::uint8_t, 0x10000> memory_{};
  std::array<std::uint16_t, 8> reg_{};
  std::uint16_t ip_ = 0x100;
  std::uint16_t flags_ = 0;
};

TEST(dos_cpu, OnlyA386GoesPastTheFirstInstructions) {
  const std::string build = SREDNIA_DOS_BUILD_DIR;
  const std::string program = read_file(build + "/SREDNIA.COM");
  ASSERT_FALSE(program.empty());
  const std::uint16_t start_386 = map_address(read_file(build + "/SREDNIA.map"), "srednia_dos_386");
  EXPECT_NE(start_386, 0) << "no srednia_dos_386 in SREDNIA.map";

  for (const Processor& cpu : kProcessors) {
    SCOPED_TRACE(cpu.name);
    Machine machine(program, cpu);
    const Outcome r = machine.run(start_386);
    if (cpu.is_386) {
      EXPECT_EQ(r.end, End::kReached386) << "stopped at " << std::hex << r.ip;
      EXPECT_TRUE(r.jumped) << "the 386 start-up reached by falling through";
      EXPECT_TRUE(r.written.empty());
      EXPECT_EQ(r.sp, 0xfffe);
      EXPECT_EQ(r.flags, cpu.flags_at_start)
          << std::hex << r.flags << " for " << cpu.flags_at_start;
    } else {
      EXPECT_EQ(r.end, End::kExit) << "stopped at " << std::hex << r.ip;
      EXPECT_EQ(r.written, std::vector<std::string>{"2:Needs a 386 or later\r\n"});
      EXPECT_EQ(r.exit_code, 1);
    }
  }
}

}  // namespace
