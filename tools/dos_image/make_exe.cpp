// Writes the DOS executable from the linked image: the MZ header with its
// relocation table, then the load image, every byte of it (zeroed variables and
// the stack included).
//
//   make_exe IMAGE.elf VIDI.EXE
//
// The start address is image offset 0 and the stack the image's own (SS:SP =
// 0:stack top, relative to the load image); the header carries the image map.
// The image must fit in one 64 KiB segment, which the linker script checks.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/dos_executable.h"

namespace {

// Turns a linked 32-bit x86 ELF file into a DOS executable. Run reads the whole file into Elf's
// buffer and walks the section table once, gathering allocated sections, relocation offsets and
// symbols. It then lays the sections out in one flat image and gives that, with the relocations,
// stack pointer and map, to vidi::WriteDosExecutable. Errors travel as exceptions to main, which
// reports them, removes the output and returns 1.
struct Elf {
  std::vector<uint8_t> bytes;

  // Copies with memcpy because a file offset need not suit T's alignment.
  template <typename T> T At(size_t offset) const {
    T value;
    if (offset + sizeof(T) > bytes.size()) throw std::runtime_error("truncated ELF file");
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
  }
  Elf32_Ehdr Header() const { return At<Elf32_Ehdr>(0); }
  // An Elf32_Shdr is 40 bytes, so section 3 starts at e_shoff + 120.
  Elf32_Shdr Section(int i) const { return At<Elf32_Shdr>(Header().e_shoff + i * sizeof(Elf32_Shdr)); }
  // Stops at the 0 byte or at the end of the file, whichever comes first.
  std::string Name(const Elf32_Shdr& strtab, uint32_t offset) const {
    std::string name;
    for (size_t at = strtab.sh_offset + offset; at < bytes.size() && bytes[at] != 0; ++at) name += char(bytes[at]);
    return name;
  }
};

int Run(const char* elfPath, const char* exePath) {
  std::ifstream in(elfPath, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + elfPath);
  Elf elf{std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
  const Elf32_Ehdr eh = elf.Header();
  // Checked before the section table is used: the Elf32 structures would misread a file of another
  // class.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32 || eh.e_machine != EM_386)
    throw std::runtime_error("not a 32-bit x86 ELF file");

  const Elf32_Shdr names = elf.Section(eh.e_shstrndx);
  std::map<std::string, uint32_t> symbols;
  std::vector<uint16_t> relocations;
  std::vector<Elf32_Shdr> loaded;
  for (int i = 0; i < eh.e_shnum; ++i) {
    const Elf32_Shdr sh = elf.Section(i);
    const std::string name = elf.Name(names, sh.sh_name);
    // Allocation is tested first, so the later branches see only sections that stay out of the
    // image.
    if (sh.sh_flags & SHF_ALLOC) {
      loaded.push_back(sh);
    } else if (name == ".dosrelocs") {
      // Each entry is a 16-bit image offset. An odd last byte is left out: a size of 5 gives
      // entries at 0 and 2.
      for (uint32_t k = 0; k + 1 < sh.sh_size; k += 2) relocations.push_back(elf.At<uint16_t>(sh.sh_offset + k));
    } else if (sh.sh_type == SHT_SYMTAB) {
      const Elf32_Shdr strtab = elf.Section(static_cast<int>(sh.sh_link));
      for (uint32_t k = 0; k < sh.sh_size / sizeof(Elf32_Sym); ++k) {
        const auto sym = elf.At<Elf32_Sym>(sh.sh_offset + k * sizeof(Elf32_Sym));
        // When a name occurs twice, the later symbol's value replaces the earlier one.
        symbols[elf.Name(strtab, sym.st_name)] = sym.st_value;
      }
    }
  }
  auto symbol = [&](const char* name) {
    auto it = symbols.find(name);
    if (it == symbols.end()) throw std::runtime_error(std::string("the image has no symbol ") + name);
    return it->second;
  };

  // The load image: every allocated section at its address, zeros where nothing is stored.
  const uint32_t imageBytes = symbol("vidi_image_end");
  std::vector<uint8_t> image(imageBytes, 0);
  for (const Elf32_Shdr& sh : loaded) {
    if (sh.sh_addr + sh.sh_size > imageBytes) throw std::runtime_error("a section lies beyond the image's end");
    // Sections of other types, such as SHT_NOBITS, have no bytes to copy and keep the zeros the
    // image was filled with.
    if (sh.sh_type == SHT_PROGBITS)
      for (uint32_t k = 0; k < sh.sh_size; ++k) image[sh.sh_addr + k] = elf.bytes.at(sh.sh_offset + k);
  }

  // The offset is widened to 32 bits so that at + 2 cannot wrap: 0xFFFF gives 65537 and is
  // refused. Both bytes of the word must lie in the image, as DOS adds the load segment to it.
  for (uint32_t at : relocations)
    if (at + 2 > imageBytes) throw std::runtime_error("a relocation lies beyond the image's end");

  vidi::DosExecutable exe;
  exe.image = std::move(image);
  exe.relocations.assign(relocations.begin(), relocations.end());
  exe.sp = static_cast<uint16_t>(symbol("vidi_stack_top"));
  vidi::ImageMap map;
  map.state = static_cast<uint16_t>(symbol("vidi_driver"));
  map.labelBuffer = static_cast<uint16_t>(symbol("vidi_label_buffer"));
  map.stackBottom = static_cast<uint16_t>(symbol("vidi_stack_bottom"));
  map.stackTop = exe.sp;
  map.codeBytes = static_cast<uint16_t>(symbol("vidi_code_end"));
  map.imageBytes = static_cast<uint16_t>(imageBytes);
  exe.map = map;
  const std::vector<uint8_t> file = vidi::WriteDosExecutable(exe);

  std::ofstream out(exePath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + exePath);
  // The data figure is everything after the code, so it includes the stack shown in brackets.
  std::printf("%s: code %u bytes, data %u bytes (stack %u), image %u bytes, DriverSize %u paragraphs\n", exePath,
              unsigned{map.codeBytes}, imageBytes - map.codeBytes, unsigned(map.stackTop - map.stackBottom),
              imageBytes, symbol("vidi_driver_size"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_exe IMAGE.elf OUTPUT.exe\n";
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "make_exe: " << e.what() << "\n";
    // The output is removed even when Run failed before opening it, so an executable from an
    // earlier run does not stay behind.
    std::remove(argv[2]);
    return 1;
  }
}
