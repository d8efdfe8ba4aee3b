/*
 * Turns the plain C calls of frei0r into calls on a Mixer. The construct call makes one on the
 * heap and hands it out as the opaque instance; the later calls cast that pointer back, and
 * destruct deletes it. The two info calls need no instance and fill the host's struct from
 * constants and the parameter table. A null instance does nothing in any call that takes one.
 */
#include "host/frei0r/frei0r_bridge.h"

#include <new>

#include "host/frei0r/mixer.h"

using host::frei0r::Mixer;

extern "C" {

void mervo_frei0r_plugin_info(const char* effect, const char* name, f0r_plugin_info_t* info) {
  (void)effect;
  // Only the pointer is stored, so the string must outlive the host's use of info.
  info->name = name;
  info->author = "Mervo";
  info->plugin_type = F0R_PLUGIN_TYPE_MIXER2;
  // The engine's own byte order: no conversion on the way in or out.
  info->color_model = F0R_COLOR_MODEL_BGRA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = 1;
  info->minor_version = 0;
  info->num_params = host::frei0r::kParameterCount;
  info->explanation =
      "A Mervo transition from the first input (the old picture) to the second (the new one)";
}

void mervo_frei0r_param_info(f0r_param_info_t* info, int index) {
  // ParameterAt does not check its index, so this does; a bad one leaves info untouched.
  if (!info || index < 0 || index >= host::frei0r::kParameterCount) return;
  const host::frei0r::ParameterInfo& parameter = host::frei0r::ParameterAt(index);
  info->name = parameter.name;
  info->type = parameter.type;
  info->explanation = parameter.explanation;
}

f0r_instance_t mervo_frei0r_construct(const char* effect, const char* name, unsigned width,
                                      unsigned height) {
  // If the object cannot be allocated the host gets null, not an exception.
  return new (std::nothrow) Mixer(effect, name, width, height);
}

void mervo_frei0r_destruct(f0r_instance_t instance) {
  delete static_cast<Mixer*>(instance);
}

void mervo_frei0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
  if (instance) static_cast<Mixer*>(instance)->SetParameter(index, param);
}

void mervo_frei0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
  if (instance) static_cast<Mixer*>(instance)->GetParameter(index, param);
}

void mervo_frei0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                          const uint32_t* inframe2, uint32_t* outframe) {
  if (instance) static_cast<Mixer*>(instance)->Update(time, inframe1, inframe2, outframe);
}

}  // extern "C"
