// C interface of zept_configurator: builds and edits the trace-module configuration of one device
// and hands it out as configuration records or .zeptc files. Plain C, usable from C11 and C++; the
// records it exchanges (configuration record, control records) are in zept_types.h.
//
// All library state is process-wide; no function is reentrant. Every pointer the library returns
// points into storage the library owns: the caller never frees it, and it stays valid until the
// next call that rewrites it.
//
// No function throws. A call that runs out of memory returns ZEPTL_RET_UNKNOWN_ERROR (and
// zeptcl_get_active_opoints 0), and zeptcl_get_error gives "Not enough memory for this call"
// ("Internal error of the library" for any other failure inside the library); the process goes
// on, and what the call changed may be partly made, except where a function says otherwise.
#ifndef ZEPT_CONFIGURATOR_H
#define ZEPT_CONFIGURATOR_H

#include "zept_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Version handshake. Returns ZEPTL_RET_SUCCESS (and clears the error text) when the low 8 bits of
// version_major equal the library's major version (ZEPTCLIB_VERSION_MAJOR); otherwise
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED with an error text. Creates nothing; no other function
// requires it to have been called.
ZEPT_API zeptl_return_et zeptcl_lib_init(unsigned int version_major);

// Returns the library's version record (static, never null, owned by the library).
ZEPT_API const zeptl_version_st* zeptcl_lib_version(void);

// Returns the last-error text as the last function that sets it left it: null after a success,
// else a static text owned by the library.
ZEPT_API const char* zeptcl_get_error(void);

// ---------------------------------------------------------------------------------------------
// Common rules of the functions below
//
// - The library holds at most one current configuration object, made by zeptcl_init (and
//   replaced by zeptcl_set_zeptconfig and zeptcl_load_zeptc_file). Without one, every function
//   below except zeptcl_get_active_opoints returns ZEPTL_RET_FUNCTION_USED_WRONGLY with the text
//   "Call zeptcl_init() first" and does nothing else.
// - Each function returning zeptl_return_et sets the last-error text: null on success, a static
//   text on failure. A refused call changes nothing in the current object unless its comment says
//   otherwise.
// - Checks run in a fixed order and the first failure is reported: current object, then the
//   arguments (a null record, out-pointer or file name gives ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
//   and is never dereferenced), then whether the observation point is set up, then the kind of
//   point and the device generation.
// - Records passed in are read during the call only; out records are caller storage filled
//   during the call.
// ---------------------------------------------------------------------------------------------

// Chooses the device: frees the current object, then makes a new one of the class that serves the
// device's trace module (device_type: a JTAG id, or a generic family id; 0x0A00DD83 stands for the
// QV1Fx's mini module), with the device's default registers (ZEPT_MUX of a generation-1 module
// too: an unused bus block 1 is claimed by the first read of its point, see
// zeptcl_get_zeptconfig), every CPU observation block free and the device's register-name table
// selected. Returns ZEPTL_RET_SUCCESS, or ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for the QV2Fx A-step
// id 0x10205083 and for devices without a trace module; after a refusal no object is current.
// Running out of memory (ZEPTL_RET_UNKNOWN_ERROR, "Not enough memory for this call"), wherever in
// the call, refuses no device: the current object and the register names stay as they were, as for
// zeptcl_set_zeptconfig and zeptcl_load_zeptc_file.
ZEPT_API zeptl_return_et zeptcl_init(unsigned int device_type);

// Exports the configuration for variant crsv (not checked) as a compact record (vsi == num_reg)
// and, when zeptc_cleanup is not null, the clean-up list of the device as a second record (crsv
// ZEPTL_CRSV_CLEANUP). Stores null in *zeptc before any check (when zeptc is not null). On success
// *zeptc (and *zeptc_cleanup) point to library storage, valid until the next call of this
// function; a call with a null zeptc_cleanup leaves the earlier clean-up record as it was.
// Both records are built from one copy of the configuration, normalised: a recording buffer never
// set becomes the device's default buffer; buffer registers written directly (zeptcl_set_reg, a
// record, a file) that zeptcl_set_recbuf would not write are rewritten as it writes the buffer they
// describe, on every kind of trace module, while a buffer it wrote goes out as written (its
// trigger-position register too), so the device gets what the caller set. Rewritten are: bounds
// (FIFOBOT, FIFOTOP) that it does not write (on generation 3: a FIFOBOT other than 0, a FIFOTOP
// that is not a whole 4 KB less one within its trace buffer, or in system memory a whole KB less
// one from 16 KB to 4 MB; there, registers that then describe no buffer, mode 255, keep all but
// those bounds, each rounded as zeptcl_set_recbuf rounds a size, and the time-stamp mode stays as
// the configuration reads it: the rewrite does not switch tick time stamps as the setter does),
// and on generations 1 and 2 and the mini module a circular buffer's FIFOPRE beyond the buffer's
// last byte, which goes out as zeptcl_set_recbuf writes the trigger position it reads as (one
// inside goes out as written). So every address the record holds is a word's, and the file and
// the recorder's trace file of it load. On generation 1 an unused bus block 1 is claimed (code 14
// in ZEPT_MUX) as the first read of its point claims it. An export changes nothing of the
// configuration, so every export (the first one too) gives the same record and the same file, and
// zeptcl_get_recbuf reads the buffer it holds. The clean-up record returns every setting register
// that the configuration record writes away from its default to that default (the FIFO bounds of
// the buffer among them; on generation 3 by the reset of the modules), and every trigger-source
// register it writes; the module's control, claim and multiplexer writes are left to its first
// write, which takes the module out of use. Returns ZEPTL_RET_SUCCESS;
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED when zeptc is null.
ZEPT_API zeptl_return_et zeptcl_get_zeptconfig(zeptl_crsv_et crsv, const zeptl_zeptc_st** zeptc,
                                               const zeptl_zeptc_st** zeptc_cleanup);

// Replaces the current object by one built from the record: the class follows the record's
// device, not the current object's (a current object is needed all the same: call zeptcl_init
// first, with any device) (zept_device 0x0A00DD83 or 0x0A20DD83 selects the device's mini module),
// then the device's defaults and the record's register pairs are applied (registers the device does
// not know are skipped; every device id that zeptcl_init takes is taken, also the A-step's).
// Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, with the current object kept,
// when zeptc is null, when num_reg exceeds 1500 or vsi + num_reg exceeds 3000 (pairs outside the
// record), when no class serves the record's device_type (an unknown device or one without a trace
// module, as zeptcl_init refuses them: the file saved from such a configuration would name no
// device to load), or, with "Device not supported", when zept_device is a mini-module family id
// whose module the device lacks (no mini module, or one of the other family: the object would be of
// another class than the record's, and its file would load back as yet another). Running out of
// memory gives ZEPTL_RET_UNKNOWN_ERROR with the current object kept.
ZEPT_API zeptl_return_et zeptcl_set_zeptconfig(const zeptl_zeptc_st* zeptc);

// Loads a .zeptc file (zeptc_file_name: a path, used as given) and applies it as
// zeptcl_set_zeptconfig does; the new object also keeps the file's clock and recording time. As
// for zeptcl_set_zeptconfig, a current object is needed first (any zeptcl_init, whatever its
// device: without one the call returns ZEPTL_RET_FUNCTION_USED_WRONGLY), and the file's device then
// replaces it.
// Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_ERROR_ZEPTC_FILE when the file cannot be opened or names
// no device with a trace module (current object kept), or when it holds no register line (the
// object is then already a fresh one of the file's device); ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
// for a null file name, or when no class serves the file's device (current object kept). Running
// out of memory, also for the open file, gives ZEPTL_RET_UNKNOWN_ERROR with the current object
// kept, never a file error.
ZEPT_API zeptl_return_et zeptcl_load_zeptc_file(const char* zeptc_file_name);

// Writes the current configuration for variant crsv as a .zeptc file (created or truncated;
// zeptc_file_name is a path, used as given): header lines, an empty line, then one
// "address value name" line per register of the variant's write sequence, which is that of the
// record zeptcl_get_zeptconfig exports (normalised as it says; the configuration does not change).
// Loaded, by zeptcl_load_zeptc_file or zept_decoder, the file of every variant gives a
// configuration that exports the same record and whose zeptcl_get_recbuf reads what it read before
// the save, also after buffer registers were written directly (a buffer never set reads as the
// default buffer the file holds), with one exception: on generation 3 a ZEPTL_CRSV_NO_FRILLS or
// ZEPTL_CRSV_HAR file of a FIFO that suspends the device when full loses the suspension (its
// configuration exports, and zeptcl_get_recbuf reads, a FIFO with trace gaps; see
// zeptcl_get_recbuf). A ZEPTL_CRSV_NO_START file starts nothing: on generations 1 and
// 2 and the mini module it leaves out the start of the FIFO control, on generation 3 its TRIF_CTRL
// line (written where the buffer kind is not the default) carries the buffer kind without the arm
// and start bits. Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_ERROR_ZEPTC_FILE when the file cannot be
// created or a write or the close fails (the file is then incomplete);
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null file name. Running out of memory gives
// ZEPTL_RET_UNKNOWN_ERROR; the file is then closed, and holds no line when the memory ran out
// after it was opened.
ZEPT_API zeptl_return_et zeptcl_save_zeptc_file(zeptl_crsv_et crsv, const char* zeptc_file_name);

// Gives the observation point an observation block (point 176 on devices with the SPB point:
// switches on its status and data trace). Returns ZEPTL_RET_SUCCESS;
// ZEPTL_RET_FUNCTION_USED_WRONGLY when the point is already set up; ZEPTL_RET_FUNCTION_FAILED
// with "This device has no such core" for a core the device lacks (the points 192 + n, 208 + n
// and 224 + n of each core n from the device's count of cores to 5), with "This device has no
// observation block for this opoint" when no block of the device observes the point (176 on the
// QV2Bx and QV2AxEXT, which have no bus observation; a point of another device), and with "No
// unused observation block available for this opoint" when the blocks that observe it are busy
// (on a mini module, whose one block observes one point, whenever a point is set up: the point
// set up first keeps the block and its settings until it is released). A refused point leaves
// every block as it was. A point of a core the device lacks that a loaded
// file or an applied record holds (a former release set such points up) stays set up: its
// settings are read and written and it is released as any other. On generation 1 the flash
// points are the device's own: PMU_PF01 and PMU_PF23 on the QV1FxED, PMU_PF0 and PMU_PF1 on the
// others; each takes one bus block, the other pair is refused. On generation 3 a block observes
// what the device's source table connects to it: a device with two CPU observation blocks (QV3Ax,
// QV3Bx, and one added by the catalogue's recipe) observes its own cores CPU0 and CPU1 through
// them. Every generation-3 device but the QV3FxA step 0x1021E083 (whose SPB point has registers
// of its own) observes the SPB point through one of the CPU observation blocks that its cores
// need, in whatever order the points are set up: with the SPB point all of its cores but one are
// traced (one on the QV3Ax and QV3Bx, two on the QV3Cx, three on the QV3Dx and QV3Ex, five on
// the six-block devices), and with every core set up the SPB point finds no free block. On every
// device a fresh configuration sets up CPUn for each n below both its count of cores and its
// count of CPU observation blocks. On generations 1 and 2 the points that fit together fit in
// every order: a point whose blocks are all busy with points that another block of the same kind
// (bus or CPU observation block) also observes gets one of them, and those points move, with their
// settings, to other blocks (on the QV2Bx the trigger-bus point 20 then observes through CPU
// observation block 1 beside SPU0, 160). A point that observes through either kind of block moves
// to a free block of the other kind in the same way (on the full modules of generation 2 the
// trigger-bus point 20 set up before two of SPU0, 160, OLDA, 191, and LMU0, 250, leaves bus
// observation block 0 for CPU observation block 1), with its data trace, data trigger and status
// trace, when the getters of every point set up read as before; otherwise it does not move, and
// the new point is refused. A data range of a point on a bus observation block reads with
// tq.rqdop 0, on a CPU observation block with the range's own qualification: point 20 given a
// data range on bus observation block 0 stays there, and the third of those points is refused,
// while set up after them it fits.
ZEPT_API zeptl_return_et zeptcl_setup_opoint(zctrl_opoint_et opoint);

// Releases the observation point's block and clears its settings (point 176 on devices with the
// SPB point: switches its status and data trace off). Nothing of the point stays in the exports
// and saved files: its block's registers (comparators and ranges too), on generation 3 its core's
// exclusion of context-save-area accesses (zeptcl_set_dtu_exclude_csa), on generation 1 the bus
// block's assignment in ZEPT_MUX and, with the last bus point, the bus blocks' shared status-trace
// enable go back to what a fresh configuration of the device holds, so that a configuration built
// after every point is released exports as the same configuration built after zeptcl_init. The
// settings that are not a point's (recording buffer, time stamps, chip-level triggers, single
// registers outside the point's block) stay. A point that is not set up is a success without
// effect. Returns ZEPTL_RET_SUCCESS.
ZEPT_API zeptl_return_et zeptcl_release_opoint(zctrl_opoint_et opoint);

// Status-trace enable of a set-up point (the bus blocks share one enable). On a generation-3
// device with the SPB point, point 176 has none: the getter leaves *status_trace as it was and
// the setter does nothing. Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_FUNCTION_USED_WRONGLY when the
// point is not set up; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null status_trace.
ZEPT_API zeptl_return_et zeptcl_get_dcu(zctrl_opoint_et opoint, zctrl_dienc_et* status_trace);
ZEPT_API zeptl_return_et zeptcl_set_dcu(zctrl_opoint_et opoint, zctrl_dienc_et status_trace);

// Data observation and data trigger of a set-up point. The setter refuses, before any other
// argument check but after the null check, a CPU point (192-207) whose record traces data
// (tq.obdtm not 0) with tq.rqdop 0. After the set-up check it refuses, changing nothing, a record
// the point's observation cannot do, which it would otherwise write as another: a bus-master
// qualification (tq.dtubmq not 0) naming a master that the device's trace module has no code for
// ("This device has no such bus master"; generation 1 knows ZCTRL_BUSMA_CBS, _CPU0 to _CPU2,
// _CPU_C0, _AMU, _DMA0, _HSSL0, _GETH0 and _ERR, generation 2 also _CPU3 to _CPU5 and _HSM,
// generation 3 every value from 0xC00 to 0xCFF (a core, _CPUCS, or else every core), _DMA0,
// _DMA1, _RDMA, _HSSL0, _HSSL1, _GETH0, _GETH1, _DRET0, _DRET1, _CBS, _LETH0, _LETH1, _PPU0,
// _RIF0, _RIF1, _RMEM, _SDMMC0, _XSPI0, _GTM0, _MCXCAN0, _PCIE0, _PCIE1 and _TRIF); on
// generation 2 a bus-master qualification on a CPU point 192-197, whose block observes its own
// core and compares the access class where a master would be ("A CPU observation block observing
// its own core has no bus-master qualification"); on generation 1 ZCTRL_OBDTM_ADR on a CPU
// observation block (the CPU points and the trigger-bus point 20) and on the mini module, which
// have no action for the data of reads alone ("ZCTRL_OBDTM_ADR is not supported by this
// observation block"). A record qualified by the program
// trace only (tq.rqdop ZCTRL_RQDOP_PQ_ONLY) writes no master and is not refused for it. Where a
// block has no bus-master qualification (the CPU observation blocks of generation 1, the mini
// module) the master is not written and reads back as none. A qualification "only" or "all but"
// no master (tq.busma 0, on generation 3 also without tq.busma_qual1 and _qual2) and any master
// qualification of a CPU point whose record traces no data (tq.obdtm 0) are written as no
// qualification, as the getter reads them; a master that the getter reads as ZCTRL_BUSMA_COMPLEX
// stays as it is. So the getter reads what the setter wrote (with the access path or DMA channel of
// a trace of writes or reads only), and its record set back changes no export. Returns
// ZEPTL_RET_SUCCESS; ZEPTL_RET_FUNCTION_USED_WRONGLY for the rqdop record above or when the point
// is not set up; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null dtu_buf and for the records refused
// above.
ZEPT_API zeptl_return_et zeptcl_get_dtu_ctrl(zctrl_opoint_et opoint, zeptcl_dtu_ctrl_st* dtu_buf);
ZEPT_API zeptl_return_et zeptcl_set_dtu_ctrl(zctrl_opoint_et opoint,
                                             const zeptcl_dtu_ctrl_st* dtu_buf);

// Whether a set-up CPU point's context-save-area accesses are excluded from data trace (ctrl 2)
// or not (ctrl 0); the setter excludes them for ctrl 2 and includes them for any other value
// (start and end are not used). Generation 3 only. Returns ZEPTL_RET_SUCCESS;
// ZEPTL_RET_FUNCTION_USED_WRONGLY when the point is not set up or is no CPU point;
// ZEPTL_RET_FUNCTION_NOT_SUPPORTED on generation-1 and -2 devices;
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null record.
ZEPT_API zeptl_return_et zeptcl_get_dtu_exclude_csa(zctrl_opoint_et opoint,
                                                    zctrl_addr_range_st* addr_range);
ZEPT_API zeptl_return_et zeptcl_set_dtu_exclude_csa(zctrl_opoint_et opoint,
                                                    const zctrl_addr_range_st* addr_range);

// Program observation and instruction-pointer trigger of a set-up CPU point. On generations 1
// and 2 the block's program-trace event suspends the device when the FIFO fills exactly while the
// recording buffer is ZCTRL_RECBUF_FIFO_IFSD, whether the buffer was set before or after (see
// zeptcl_set_recbuf). Returns
// ZEPTL_RET_SUCCESS; ZEPTL_RET_FUNCTION_USED_WRONGLY when the point is not set up or is no CPU
// point; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null ptu_buf.
ZEPT_API zeptl_return_et zeptcl_get_ptu_ctrl(zctrl_opoint_et opoint, zeptcl_ptu_ctrl_st* ptu_buf);
ZEPT_API zeptl_return_et zeptcl_set_ptu_ctrl(zctrl_opoint_et opoint,
                                             const zeptcl_ptu_ctrl_st* ptu_buf);

// The two trigger-bus lanes; the trigger-bus point ZCTRL_OPOINT_OTGB (20) must be set up. The
// setter replaces the whole trigger-bus configuration (two disabled lanes release it). A lane
// switches its source on through peripheral trigger-source registers outside the trace module:
// the lane enables (INT_OMISP and INT_OMISN on generations 1 and 2 and the mini module, CBS_OMISP
// and CBS_OMISN on generation 3) and the source's own registers (INT_*, DMA_OTSS, SMU_OCS,
// EVADC_OCS, PMS_*; on generation 3 INT_*, DMA0_OTSS, DMA1_OTSS, SMU_OCS, ADC_OCSTM, PMS_*, the
// ERAY, CAN, HSSL and HSCT registers, GTM_KRAB_*, EGTM_KRAB_*, SBCU_OCS, CBCU_OCS, CSS0_DBGCFG,
// PCIE0_DSP_OTSS, PPUC_OSTBC), whose addresses come from the device's register-name table. A lane
// whose registers all have an address there goes out whole in the exports and saved files, with
// its lane enables, and the clean-up record takes each back; a loaded file reads back the same
// lanes. A set with a lane that needs a register the table does not name is refused with
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED and "Trigger-bus registers not in the device's register
// names: " followed by their names, and changes nothing. The shipped tables name none of them but
// the converter's EVADC_OCS (at its fixed address 0xF0020028 on generations 1 and 2), so every lane
// that switches a source on is refused there, also on the devices and family ids that have no
// table; a table holding the device's full register data makes the lanes work. A lane of a source
// the device does not have switches nothing on and is no failure: the setter returns
// ZEPTL_RET_SUCCESS and the lane reads back disabled. Such are on generations 1 and 2 the classes
// after ZCTRL_OTGB_SRC_PMS (ERAY, CAN, HSSL, HSCT, GTM, EGTM and the later ones), and on generation
// 3 the items only generations 1 and 2 have (ZCTRL_OTGB_TS16_INT_SSI, ZCTRL_OTGB_TS16_SMU_SMU,
// ZCTRL_OTGB_TS16_VADC_SSIGC and _SSIGF, ZCTRL_OTGB_TS16_PMS_ADCMON and _EVRCON). Every lane
// that reads back disabled changes no export and no saved file: it writes no register, neither
// its lane enables nor its source's register. Such are also a lane whose item its class lacks
// (ZCTRL_OTGB_SRC_VADC with an item other than _SSIGC and _SSIGF, a DMA, SMU or PMS item outside
// its class) and a power-management lane on generation 1, whose module does not read it; the
// other lane of the set goes out as it would alone, and a set whose lanes all read back
// disabled leaves the trigger-bus point with no trigger-source register. Returns
// ZEPTL_RET_SUCCESS; ZEPTL_RET_FUNCTION_USED_WRONGLY when point 20 is not set up;
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null otgb_ctrl and for a lane refused as above.
ZEPT_API zeptl_return_et zeptcl_get_otgb_ctrl(zctrl_otgb_ctrl_st* otgb_ctrl);
ZEPT_API zeptl_return_et zeptcl_set_otgb_ctrl(const zctrl_otgb_ctrl_st* otgb_ctrl);

// Recording buffer (start and size in KB, mode, trigger position); the device fits the values to
// its trace memory, so the getter may read back a clipped or rounded setting. The getter reads the
// registers as the exports and saved files hold them: on a small circular buffer the
// trigger-position register has a floor (4 KB, on the mini module 1 KB), so a position can read
// back as a later one (30 % of an 8 KB buffer reads as 60 %). The registers the setter writes are
// what the exports and saved files hold, so the device gets them, and a loaded file gives them
// back: the getter reads the same before a save and after the load. Buffer registers written
// directly with zeptcl_set_reg read as the exports rewrite them (see zeptcl_get_zeptconfig),
// except that a full module of generation 1 or 2 whose buffer was never set reads
// {0, 0, 0, 255, 255, 0} while the exports write the device's default buffer. On a full module of
// generation 1 or 2 a buffer in the XTM (trace_memory 2) starts at the XTM's start: it reads with
// base_addr the XTM's target address and addr_kb_start 0, and since the module addresses the XTM
// at the FIFO offset of its FIFO address space, its trace lies at base_addr + 0xE000 (generation
// 1) or base_addr + 0x3E000 (generation 2), where the one-shot read-out reads it (a TCM buffer's
// trace lies at base_addr + addr_kb_start KB). There the XTM lies over TCM addresses (56 to 72 KB;
// generation 2: 248 to 264 KB), and a buffer's bounds are all that tells the two memories apart:
// the setter refuses, changing nothing, a buffer that would read back in the other memory, an XTM
// buffer from a start other than 0 (after rounding: any start from 1 on; a start from 9 on, which
// the XTM clips to 8, too) and a TCM buffer from 56 KB (generation 2: 248 KB) of at most 16 KB.
// A record whose trace_memory is 0 puts a buffer of at most 16 KB from start 0 into the XTM, any
// other into the TCM. So the buffer the setter takes is the one the getter reads, every variant of
// the exports writes (its EMEM tiles and marks too) and a saved file loads back. A FIFO buffer
// (modes 2 and 3) of a full module of generation 1 or 2 is the device's whole XTM, 16 KB from its
// start whatever start is given (the FIFO the continuous trace drains), and reads back there; a
// generation-1 full module without an XTM (the QV1ExED, the family id 0x0A00ED83) refuses the FIFO
// modes, and so does a mini module, whose buffer has none; the buffer stays as it was. On a full
// module of generation 1 or 2 the setter also writes the suspend field of the program-trace event
// of every CPU observation block that observes a point (field 11 of ZEPT_TCXEVT6 and
// ZEPT_TCYEVT6 on generation 1, field 13 of the blocks' EVT8 on generation 2): 3 for
// ZCTRL_RECBUF_FIFO_IFSD, so that every traced core suspends the device when the FIFO fills, and
// 1 for every other mode, so that the same buffer, points and settings give the same
// records and files in whichever order they were set; a block set up or released afterwards
// follows the buffer too (a released block holds what a fresh configuration holds). A record or
// file applied keeps the fields it holds. On
// generation 3 the FIFO that suspends the device when full (ZCTRL_RECBUF_FIFO_IFSD) has the
// trace-module registers of ZCTRL_RECBUF_FIFO_IFTG; the configuration keeps the suspension in its
// records and .zeptc files and takes it back from them until another buffer is set, and the getter
// reads ZCTRL_RECBUF_FIFO_IFSD exactly while the configuration record suspends the device. A
// ZEPTL_CRSV_NO_FRILLS file, which has no debug-system line, and a ZEPTL_CRSV_HAR file, whose
// suspension bit is the halt's, lose the suspension: loaded, such a buffer reads as
// ZCTRL_RECBUF_FIFO_IFTG, and its configuration's records do not suspend the device. On a
// generation-3 device with more than four CPU observation blocks the setter of a buffer that does
// not stop when full switches tick time stamps (ZCTRL_TIME_TICKS) to ZCTRL_TIME_R_AND_TICKS.
// The setter refuses, changing nothing, a mode other than the four (0 to 3: ZCTRL_RECBUF_COMPLEX
// 255 too, which the getter reads for a buffer never set or one that registers describe otherwise),
// and on a generation-1 full module without an XTM (the QV1ExED, the family id 0x0A00ED83) a buffer
// asked for in the XTM (trace_memory 2), which it would place, and read back, in the TCM.
// Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null recbuf_ctrl, with
// "zctrl_recbuf value not supported" for a mode other than the four, with "A buffer in the XTM
// needs the XTM, which this device does not have" for the XTM buffer above, with
// "FIFO modes need the XTM, which this device does not have" for a FIFO mode on a generation-1
// full module without an XTM, with "FIFO modes are not supported by the mini trace module" for a
// FIFO mode on a mini module, with "A buffer in the XTM starts at the XTM's first byte
// (addr_kb_start 0)" and "A TCM buffer of at most 16 KB from the XTM's place in the FIFO address
// space would read as the XTM" for the buffers refused above.
ZEPT_API zeptl_return_et zeptcl_get_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl);
ZEPT_API zeptl_return_et zeptcl_set_recbuf(const zctrl_recbuf_ctrl_st* recbuf_ctrl);

// Time-stamp mode of the trace module. On a generation-3 device with more than four CPU observation
// blocks (the six-block devices, whose trace needs the reference stamps of both modules), the
// setter takes ZCTRL_TIME_TICKS as ZCTRL_TIME_R_AND_TICKS while the recording buffer does not stop
// when full (a circular or FIFO buffer, or one that reads as 255), and the getter then reads
// ZCTRL_TIME_R_AND_TICKS; zeptcl_set_recbuf of such a buffer switches tick time stamps so too.
// Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null ctrl_time.
ZEPT_API zeptl_return_et zeptcl_get_mcx_time(zctrl_time_et* ctrl_time);
ZEPT_API zeptl_return_et zeptcl_set_mcx_time(zctrl_time_et ctrl_time);

// Action of a chip-level trigger (reset, KRAB suspend, bus error). param is never read and may be
// null. The getter sets *tgact to 0 first; the setter takes only ZCTRL_TGACT_DISABLED, _TRACE_REC
// and _WATCHPOINT, checked before tg_type. Returns ZEPTL_RET_SUCCESS;
// ZEPTL_RET_FUNCTION_USED_WRONGLY for another action; ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for an
// unknown tg_type or a null tgact. A trigger the device lacks is no failure: the setter returns
// ZEPTL_RET_SUCCESS and changes nothing, and the getter reads ZCTRL_TGACT_DISABLED. Lacking are
// the reset trigger of a module without the SPB registers that hold it on generations 1 and 2 (a
// mini module, and the reduced generation-2 module of the QV2Bx and QV2AxEXT) and the bus-error
// trigger of a module without bus observation: a mini module, a reduced generation-2 module
// without bus blocks, every generation-3 module. Every other trigger that reads as set is written
// by the configuration record and read back from a saved file.
ZEPT_API zeptl_return_et zeptcl_get_tg(zeptcl_tg_type_et tg_type, void* param,
                                       zctrl_tgact_et* tgact);
ZEPT_API zeptl_return_et zeptcl_set_tg(zeptcl_tg_type_et tg_type, const void* param,
                                       zctrl_tgact_et tgact);

// One register of the configuration. The getter takes a target address (a register inside the
// trace module's window, a trigger-source register of the device, on generation 3 also a core's
// TRCCFG or TRCFILT) or an offset from the module's base (below 0x10000, on generation 3 below
// 0x102000); the setter takes target addresses only and refuses an offset as a register that does
// not exist. A register that the device's trace module lacks, which no configuration list writes,
// does not exist for either: a register the device's module does not have (on generation 1 the TCZ
// block, the access comparators and the FIFO counters; on the reduced generation-2 module of the
// QV2Bx and QV2AxEXT the SPB, SRI and TCZ blocks and the ID comparators; on generation 3 the ZEPT2P
// module of a device with four CPU observation blocks, as 0xFA040884 on the QV3Ex, and the ZEPT4P
// module of one with two, and the words of that missing module's trace buffer), and the TRCCFG and
// TRCFILT of a core the device does not have.
// The getter leaves *value untouched when it fails. The setter keeps the value as given, and the
// getter reads it so. On generation 1 ZEPT_MUX written 0 while bus block 1 is claimed (the block
// then observes SRI.CPU0) goes out in the exports and saved files with the enable bits the lists
// add to it, so a saved file loads back the same points and records. A register goes out
// in the exports and saved files as written where the configuration lists take it from the
// configuration; a recording-buffer register (the bounds
// FIFOBOT, FIFOPRE, FIFOTOP, and the event and action registers of the buffer's mode) written to a
// value zeptcl_set_recbuf would not write there goes out as zeptcl_set_recbuf writes the buffer the
// registers describe (see zeptcl_get_zeptconfig), and zeptcl_get_recbuf reads that buffer; the
// module's status, counter and identification registers, its access-protection registers and the
// control registers that the lists write with values of their own (clock, OCS, FIFO control,
// claim, resets; on generation 1 also ZEPT_MUX_TC_RC, which only generation 2 writes) keep the
// written value for the getter alone. A trigger-source register reads only once it is written, by
// the setter or by a lane (zeptcl_set_otgb_ctrl), and goes out only while the trigger-bus point is
// set up; its address comes from the device's register-name table, which on the shipped tables
// names none but the converter's EVADC_OCS (0xF0020028 on generations 1 and 2). Where the two
// differ: on generation 3 the setter also takes the entries that the configuration lists write
// besides registers, so that a record or file applies whole, and keeps none of them as a register
// (the getter answers "Register does not exist"): the debug-system registers CBS_OEC, CBS_TRMC and
// CBS_TL1ST (0xFA180068, 0xFA1801A0, 0xFA1802B8; the halt bit of CBS_TRMC marks a FIFO that
// suspends the device, see zeptcl_set_recbuf), CPU0_TR0EVT (0xF881F000), CPU0_DBGSR (0xF881FD00)
// and the words of the trace buffers of the modules the device has (TBUF0 0xFA010000-0xFA017FFF,
// TBUF1 0xFA050000-0xFA053FFF). On generations 1 and 2 and the mini module both refuse such entries
// (debug system, EMEM, trace memory). Returns ZEPTL_RET_SUCCESS; ZEPTL_RET_FUNCTION_FAILED with
// "Register does not exist" for an address no register of the device answers to;
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for a null value.
ZEPT_API zeptl_return_et zeptcl_get_reg(uint32_t addr, uint32_t* value);
ZEPT_API zeptl_return_et zeptcl_set_reg(uint32_t addr, uint32_t value);

// Lists the set-up observation points in descending order in a library-owned list of 16 entries
// (valid until the next call), stored in *opoints when opoints is not null, and returns their
// count; 0 (and an empty list) when no object is current. Leaves the last-error text as it was.
ZEPT_API unsigned int zeptcl_get_active_opoints(const zctrl_opoint_et** opoints);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // ZEPT_CONFIGURATOR_H
