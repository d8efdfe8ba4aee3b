// The frei0r calls of all four mixers, in the one library they share; each mixer file forwards
// its f0r_* functions here with the effect it stands for.
#pragma once

#include "host/frei0r/frei0r_api.h"

extern "C" {

// `effect` is the registered symbol without "Mervo" ("Water"); `name` the plug-in's name
// ("mervo_water"); both are literals of the mixer file.
void mervo_frei0r_plugin_info(const char* effect, const char* name, f0r_plugin_info_t* info);
void mervo_frei0r_param_info(f0r_param_info_t* info, int index);
f0r_instance_t mervo_frei0r_construct(const char* effect, const char* name, unsigned width,
                                      unsigned height);
void mervo_frei0r_destruct(f0r_instance_t instance);
void mervo_frei0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index);
void mervo_frei0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index);
void mervo_frei0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                          const uint32_t* inframe2, uint32_t* outframe);
}
