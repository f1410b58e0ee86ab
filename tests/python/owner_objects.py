"""Pieces of child-interpreter script shared by the tests of owners and the objects below them."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# A Configurator on the real library, with the observation points whose control records the
# getters read: `cfg`, `spb` and `cpu0`.
CONFIGURATOR = """
import os
cfg = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_LIB"])
assert cfg.zeptcl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
assert cfg.zeptcl_init(0x001E9083) == zept.ZEPTL_RET_SUCCESS
spb, cpu0 = zept.ZCTRL_OPOINT_SPB, zept.ZCTRL_OPOINT_CPU0
for point in (spb, cpu0, zept.ZCTRL_OPOINT_OTGB):
    assert cfg.zeptcl_setup_opoint(point) == zept.ZEPTL_RET_SUCCESS
"""

# A Recorder, `parent`, connected to a device of the access-server stand-in: it hands out
# connection descriptions.
RECORDER_CONNECTED = f"""
import sys
sys.path.insert(0, {HERE!r})
# Loaded by its path before the recorder starts, which then finds this instance.
from obx_sim import add_device, fresh_world
parent = zept.Recorder()
assert parent.zeptrl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
fresh_world()
add_device(0x0022B083)
assert parent.zeptrl_connect_device(None, zept.mcd_core_con_info()) == zept.ZEPTL_RET_SUCCESS
"""


def lane_views(owner):
    """The objects below the lanes of the zctrl_otgb_ctrl `owner`: each lane, its parameter view
    and that view's own views (what the release of a lane walks)."""
    return (f"[view for lane in {owner}.otgb16 for view in (lane, lane.param, lane.param.int_is, "
            "lane.param.int_sp, lane.param.pms_adcmon, lane.param.pms_evrcon)]")
