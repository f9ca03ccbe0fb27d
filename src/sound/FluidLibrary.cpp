/*
 * Opens FluidSynth at run time and fills a table of its functions, which fl() builds on its first
 * call and then keeps, whether loading worked or not.
 */
#include "sound/FluidLibrary.h"

#include <dlfcn.h>

#include "sound/MediaPlayer.h"

namespace notenlotse {
namespace {

FluidLibrary loadFluidLibrary() {
  FluidLibrary lib;
  void* handle = nullptr;
  for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"}) {
    if ((handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  }
  if (!handle) return lib;
  // One missing symbol leaves loaded false, so fl() never hands out a table with a null function
  // pointer.
  bool all = true;
#define NOTENLOTSE_FLUID_RESOLVE(name) \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  all = all && lib.name;
  NOTENLOTSE_FLUID_FUNCTIONS(NOTENLOTSE_FLUID_RESOLVE)
#undef NOTENLOTSE_FLUID_RESOLVE
  lib.loaded = all;
  return lib;
}

}  // namespace

const FluidLibrary& fl() {
  static const FluidLibrary lib = loadFluidLibrary();
  if (!lib.loaded)
    throw EMCIDeviceError("Die Bibliothek FluidSynth (Paket libfluidsynth3) ist nicht installiert, "
                          "ohne sie kann nichts abgespielt werden");
  return lib;
}

}  // namespace notenlotse
