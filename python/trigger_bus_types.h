// The trigger-bus set-up as Python value types: the lanes of the bus as a list, each lane's
// parameter words as a list plus the named views of the first words. Converted field by field to
// and from the configurator's C record.
#ifndef ZEPT_PY_TRIGGER_BUS_TYPES_H
#define ZEPT_PY_TRIGGER_BUS_TYPES_H

#include <QList>

#include <cstdint>

#include "owned_records.h"
#include "zept_types.h"

namespace zept_py {

// Words 0-4 of a lane whose trigger source is the interrupt-router IS selection.
struct int_is_cl {
    uint32_t irq0 = 0;
    uint32_t irq1 = 0;
    uint32_t irq2 = 0;
    uint32_t irq3 = 0;
    uint32_t mirq = 0;
};

// Word 0 of a lane whose trigger source is the interrupt-router SP selection.
struct int_sp_cl {
    uint32_t tos = 0;
};

// Words 0-1 of a lane whose trigger source is the PMS ADC monitor.
struct pms_adcmon_cl {
    uint32_t lam = 0;
    uint32_t ham = 0;
};

// Words 0-2 of a lane whose trigger source is the PMS EVR controller.
struct pms_evrcon_cl {
    uint32_t ec = 0;
    uint32_t dmonad = 0;
    uint32_t smcdbg = 0;
};

struct zctrl_otgb_param {
    uint16_t num_param = 0;
    uint8_t reset = 0;
    QList<uint32_t> value;
    int_is_cl int_is;
    int_sp_cl int_sp;
    pms_adcmon_cl pms_adcmon;
    pms_evrcon_cl pms_evrcon;
};

struct zctrl_otgb16_ctrl {
    zctrl_otgb_src_et src{};
    uint16_t instance = 0;
    zctrl_otgb_ts16_et ts16{};
    zctrl_otgb_param param;
};

struct zctrl_otgb32_ctrl {
    zctrl_otgb_src_et src{};
    uint16_t instance = 0;
    zctrl_otgb_param param;
};

struct zctrl_otgb_ctrl {
    QList<zctrl_otgb16_ctrl*> otgb16;
    OwnedRecords<zctrl_otgb16_ctrl> otgb16_records;

    zctrl_otgb_ctrl() = default;
    zctrl_otgb_ctrl(const zctrl_otgb_ctrl& other) { *this = other; }
    zctrl_otgb_ctrl& operator=(const zctrl_otgb_ctrl& other) {
        if (this != &other) {
            // Copied whole or not at all (std::bad_alloc); the release of the lanes replaced,
            // which can run script code, last.
            otgb16_records.adopt(otgb16, other.otgb16).release();
        }
        return *this;
    }
};

}  // namespace zept_py

#endif  // ZEPT_PY_TRIGGER_BUS_TYPES_H
