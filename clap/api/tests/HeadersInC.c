/* The interface headers as a C compiler sees them: each one stands alone, and bool and the
   window union have the layout of the C++ build. */
#include "clap/api/ClapCore.h"
#include "clap/api/ClapEvents.h"
#include "clap/api/ClapExtensions.h"
#include "clap/api/ClapPlugin.h"
#include "clap/api/ClapProcess.h"

_Static_assert(sizeof(bool) == 1, "bool is one byte");
_Static_assert(sizeof(clap_gui_resize_hints_t) == 12, "three bools, then two uint32");
_Static_assert(offsetof(clap_window_t, x11) == 8, "the union follows the api pointer");
_Static_assert(sizeof(clap_param_info_t) == 1320, "param info");
_Static_assert(sizeof(clap_plugin_t) == 96, "plugin");

/* The C build's sizes, for the C++ test to compare with its own. */
size_t clap_c_size_of_event_param_value(void);
size_t clap_c_size_of_event_param_value(void)
{
    return sizeof(clap_event_param_value_t);
}
