// Last-error text and the library's unload step.
#include "configurator_state.h"

#include "config_model/export_failure.h"
#include "config_model/last_error.h"
#include "config_model/refusal_texts.h"
#include "config_model/register_database/register_database.h"

namespace zept::configurator {

namespace {

// The last-error text: null at load and after every success.
constinit LastError g_configurator_error;

// The current configuration object, freed when the library is unloaded: a caller that loads and
// unloads the library repeatedly (the Python binding does so whenever its last object bound to
// the library goes away) would otherwise lose one object per cycle. The register-name database
// frees its name-sorted copy by its own destructor.
std::unique_ptr<CZeptConfigRegs> g_current;

}  // namespace

const char* last_error() { return g_configurator_error.text(); }

CZeptConfigRegs* current() { return g_current.get(); }

void set_current(std::unique_ptr<CZeptConfigRegs> fresh) { g_current = std::move(fresh); }

zeptl_return_et fail(zeptl_return_et code, const char* text) {
    return g_configurator_error.fail(code, text);
}

zeptl_return_et succeed() {
    g_configurator_error.clear();
    return ZEPTL_RET_SUCCESS;
}

zeptl_return_et fail_by_exception() noexcept {
    return zept::fail_by_exception(g_configurator_error);
}

void set_up_afresh(CZeptConfigRegs& regs, uint32_t device) {
    // The trigger-source registers resolve their addresses by name: the device's register table
    // must be current before the object is set up, not only after a file load.
    g_register_database.select_device(device);
    regs.init_device(device);
    regs.reset_regs();
    for (uint32_t block = 0; block < regs.num_cpu_blocks(); ++block) {
        regs.set_cpu_block_opoint(block, 0);
    }
}

zeptl_return_et fail_no_object() { return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_init_first); }

zeptl_return_et fail_null_pointer() {
    return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
}

}  // namespace zept::configurator
