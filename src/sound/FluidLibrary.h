#pragma once
// FluidSynth is loaded on the first Open, not at start-up: it brings some
// forty libraries of its own, and most runs never play a note.
#include <fluidsynth.h>

namespace notenlotse {

#define NOTENLOTSE_FLUID_FUNCTIONS(X) \
  X(new_fluid_settings) \
  X(delete_fluid_settings) \
  X(fluid_settings_setstr) \
  X(fluid_settings_setint) \
  X(fluid_settings_getint) \
  X(fluid_settings_setnum) \
  X(fluid_settings_getnum) \
  X(fluid_settings_getstr_default) \
  X(fluid_settings_get_type) \
  X(fluid_settings_foreach_option) \
  X(new_fluid_synth) \
  X(delete_fluid_synth) \
  X(fluid_synth_sfload) \
  X(fluid_synth_handle_midi_event) \
  X(fluid_synth_all_sounds_off) \
  X(fluid_synth_reverb_on) \
  X(fluid_synth_chorus_on) \
  X(fluid_synth_write_float) \
  X(fluid_synth_program_change) \
  X(fluid_synth_noteon) \
  X(fluid_synth_system_reset) \
  X(fluid_synth_get_gain) \
  X(fluid_synth_set_gain) \
  X(new_fluid_audio_driver) \
  X(delete_fluid_audio_driver) \
  X(new_fluid_player) \
  X(delete_fluid_player) \
  X(fluid_player_set_playback_callback) \
  X(fluid_player_set_tick_callback) \
  X(fluid_player_add_mem) \
  X(fluid_player_play) \
  X(fluid_player_stop) \
  X(fluid_player_get_status) \
  X(fluid_player_get_current_tick) \
  X(fluid_player_get_total_ticks) \

struct FluidLibrary {
#define NOTENLOTSE_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  NOTENLOTSE_FLUID_FUNCTIONS(NOTENLOTSE_FLUID_POINTER)
#undef NOTENLOTSE_FLUID_POINTER
  bool loaded = false;
};

// The loaded library; throws EMCIDeviceError, in German, when FluidSynth
// is not installed.
const FluidLibrary& fl();

}  // namespace notenlotse
