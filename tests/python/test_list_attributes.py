"""Assigning to the list attributes from whatever a script hands over: one snapshot of the items is
taken, each item of it is checked and exactly those are converted; a refused assignment keeps the
list as it was. Each case runs in its own interpreter."""
import pytest

from isolated import run_isolated

# attribute: (owner, an item with the number n, the numbers of the items read back, a foreign item)
ATTRIBUTES = {
    "ar_data": ("zept.zeptcl_dtu_ctrl_tq()",
                "r = zept.zctrl_addr_range_st(); r.start = n; return r",
                "[r.start for r in owner.ar_data]", '"x"'),
    "ar_ip": ("zept.zeptcl_ptu_ctrl()",
              "r = zept.zctrl_addr_range_st(); r.start = n; return r",
              "[r.start for r in owner.ar_ip]", '"x"'),
    "value": ("zept.zctrl_otgb_param()", "return n", "list(owner.value)", '"x"'),
    # A range is smaller than a lane: taken as one, it would be read past its end.
    "otgb16": ("zept.zctrl_otgb_ctrl()",
               "lane = zept.zctrl_otgb16_ctrl(); lane.instance = n; return lane",
               "[lane.instance for lane in owner.otgb16]", "zept.zctrl_addr_range_st()"),
}

# shape: (the assigned object, the numbers read afterwards, or None when the assignment is refused)
SHAPES = {
    "len over-reports": ("Over([item(1)])", [1]),
    "len under-reports a foreign item": ("Under([item(1), foreign()])", None),
    "plain iterator with a foreign item": ("iter([item(1), item(2), foreign()])", None),
    "generator": ("(item(n) for n in (1, 2))", [1, 2]),
}

CASE = """
def item(n):
    {item}

def foreign():
    return {foreign}

class Over(list):
    def __len__(self):
        return 5

class Under(list):
    def __len__(self):
        return 1

owner = {owner}
owner.{attr} = [item(7)]
try:
    owner.{attr} = {given}
    print("taken", {read})
except TypeError as error:
    print("refused", error, {read})
"""


@pytest.mark.parametrize("shape", sorted(SHAPES))
@pytest.mark.parametrize("attr", sorted(ATTRIBUTES))
def test_assignment_takes_exactly_the_items_given(attr, shape):
    owner, item, read, foreign = ATTRIBUTES[attr]
    given, numbers = SHAPES[shape]
    out = run_isolated(CASE.format(owner=owner, item=item, read=read, foreign=foreign, attr=attr,
                                   given=given))
    if numbers is None:
        assert out == (f"refused wrong type attributed to '{attr}', 'QList' or convertible type "
                       f"expected [7]\n")
    else:
        assert out == f"taken {numbers}\n"
