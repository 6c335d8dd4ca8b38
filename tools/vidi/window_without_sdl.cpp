// vidi view in a build without SDL2: the command is there and says why it
// cannot open a window.
#include <iostream>

#include "view.h"

namespace vidi {

int RunView(const ViewOptions&) {
  std::cerr << "vidi: view: this vidi was built without SDL2 (install libsdl2-dev and build again)\n";
  return 1;
}

}  // namespace vidi
