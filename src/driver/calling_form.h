// The calling form of every host call. The host pushes the argument words on its
// stack in host memory (first argument first, a far pointer's segment before its
// offset) and far-calls the operation; the operation reads the words from there,
// returns its result in registers and removes its argument bytes.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "driver/driver.h"

namespace vidi {

// The CPU registers a far call passes and returns: the stack, the code address
// called, and the result registers (AX, and DX for the segment of a far pointer).
struct Registers {
  uint16_t cs = 0;
  uint16_t ip = 0;
  uint16_t ss = 0;
  uint16_t sp = 0;
  uint16_t ax = 0;
  uint16_t dx = 0;
};

enum class Param : uint8_t { Signed, Unsigned, Byte, Far };
enum class Result : uint8_t { None, Word, Byte, Far };

// Reads the argument words of the call in the order the host pushed them.
// At entry SS:SP holds the return offset, SS:SP+2 the return segment, and the
// last word pushed lies at SS:SP+4.
class ArgReader {
 public:
  ArgReader(const HostMemory& memory, const Registers& regs, int totalWords)
      : memory_(memory), regs_(regs), total_(totalWords) {}

  uint16_t Next() {
    int fromTop = total_ - 1 - next_++;
    return memory_.Read16(FarPtr{regs_.ss, static_cast<uint16_t>(regs_.sp + 4 + 2 * fromTop)});
  }

 private:
  const HostMemory& memory_;
  const Registers& regs_;
  int total_;
  int next_ = 0;
};

using EntryFn = void (*)(Driver&, Registers&);

// An operation's code as the dispatcher calls it, with the parameter and result
// types of its C++ function so that the table can be checked against them.
struct Entry {
  EntryFn call = nullptr;
  std::array<Param, 8> params{};
  uint8_t paramCount = 0;
  Result result = Result::None;
  uint8_t words = 0;
};

namespace calling_form_detail {

template <typename T> constexpr Param ParamOf() {
  if constexpr (std::is_same_v<T, int16_t>) return Param::Signed;
  else if constexpr (std::is_same_v<T, uint16_t>) return Param::Unsigned;
  else if constexpr (std::is_same_v<T, uint8_t>) return Param::Byte;
  else {
    static_assert(std::is_same_v<T, FarPtr>, "operation parameters are int16_t, uint16_t, uint8_t or FarPtr");
    return Param::Far;
  }
}

template <typename T> constexpr int WordsOf() { return std::is_same_v<T, FarPtr> ? 2 : 1; }

template <typename R> constexpr Result ResultOf() {
  if constexpr (std::is_void_v<R>) return Result::None;
  else if constexpr (std::is_same_v<R, uint16_t>) return Result::Word;
  else if constexpr (std::is_same_v<R, uint8_t>) return Result::Byte;
  else {
    static_assert(std::is_same_v<R, FarPtr>, "operation results are void, uint16_t, uint8_t or FarPtr");
    return Result::Far;
  }
}

template <typename T> T ReadParam(ArgReader& r) {
  if constexpr (std::is_same_v<T, FarPtr>) {
    uint16_t segment = r.Next();
    uint16_t offset = r.Next();
    return FarPtr{segment, offset};
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return static_cast<uint8_t>(r.Next());  // only the low byte of the word counts
  } else {
    return static_cast<T>(r.Next());
  }
}

inline void StoreResult(Registers& regs, uint16_t v) { regs.ax = v; }
inline void StoreResult(Registers& regs, uint8_t v) {
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | v);  // AH is left undefined
}
inline void StoreResult(Registers& regs, FarPtr v) {
  regs.dx = v.segment;
  regs.ax = v.offset;
}

template <typename F> struct Signature;

template <typename R, typename... Ps> struct Signature<R (*)(Driver&, Ps...)> {
  static constexpr int kWords = (WordsOf<Ps>() + ... + 0);

  template <R (*F)(Driver&, Ps...)> static void Call(Driver& d, Registers& regs) {
    ArgReader reader(d.platform.memory, regs, kWords);
    std::tuple<Ps...> args{ReadParam<Ps>(reader)...};  // braced: read in order
    if constexpr (std::is_void_v<R>) {
      std::apply([&](Ps... a) { F(d, a...); }, args);
    } else {
      StoreResult(regs, std::apply([&](Ps... a) { return F(d, a...); }, args));
    }
  }

  template <R (*F)(Driver&, Ps...)> static constexpr Entry Make() {
    Entry e;
    e.call = &Call<F>;
    std::array<Param, sizeof...(Ps)> params = {ParamOf<Ps>()...};
    for (size_t i = 0; i < params.size(); ++i) e.params[i] = params[i];
    e.paramCount = sizeof...(Ps);
    e.result = ResultOf<R>();
    e.words = kWords;
    return e;
  }
};

}  // namespace calling_form_detail

// The table entry of an operation implemented by the C++ function F.
template <auto F> constexpr Entry EntryOf() {
  return calling_form_detail::Signature<decltype(F)>::template Make<F>();
}

}  // namespace vidi
