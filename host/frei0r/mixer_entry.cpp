// One mixer plug-in (mervo_water.so, ...): the frei0r entry points, forwarded to the library the
// four share. Built once per effect with MERVO_FREI0R_EFFECT ("Water") and MERVO_FREI0R_NAME
// ("mervo_water") defined.
#include "host/frei0r/frei0r_api.h"
#include "host/frei0r/frei0r_bridge.h"

extern "C" {

int f0r_init(void) {
  // mervo.x32 is loaded at the first frame, so that a host's scan of its plug-ins stays cheap.
  return 1;
}

void f0r_deinit(void) {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  mervo_frei0r_plugin_info(MERVO_FREI0R_EFFECT, MERVO_FREI0R_NAME, info);
}

void f0r_get_param_info(f0r_param_info_t* info, int index) {
  mervo_frei0r_param_info(info, index);
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  return mervo_frei0r_construct(MERVO_FREI0R_EFFECT, MERVO_FREI0R_NAME, width, height);
}

void f0r_destruct(f0r_instance_t instance) {
  mervo_frei0r_destruct(instance);
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
  mervo_frei0r_set_param_value(instance, param, index);
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
  mervo_frei0r_get_param_value(instance, param, index);
}

void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                 const uint32_t* inframe2, const uint32_t* inframe3, uint32_t* outframe) {
  (void)inframe3;
  mervo_frei0r_update2(instance, time, inframe1, inframe2, outframe);
}

}  // extern "C"
