// Types shared by the three ZEPT trace libraries' C interfaces (decoder, configurator, recorder):
// return codes, versions, configuration variants, the trace-module control settings, the chip
// identification codes, the configuration record and the control records of the trace module.
//
// Plain C, usable from C11 and C++. Every record has fixed-width fields in little-endian byte
// order; its size and field offsets are checked at compile time, so that a record passed across an
// interface has one layout in every caller. An enumerated field inside a record is a fixed-width
// integer (32 bits unless its comment says otherwise) holding a value of the named enum; parameters
// and results of enum type are 32-bit integers.
#ifndef ZEPT_TYPES_H
#define ZEPT_TYPES_H

#include <stddef.h>
#include <stdint.h>

// Compile-time check usable at file scope in C11 and C++.
#ifdef __cplusplus
#define ZEPT_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZEPT_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

// Marks a function exported by one of the libraries: C linkage and default symbol visibility (the
// libraries are built with hidden visibility, so nothing else leaves them).
#ifdef __cplusplus
#define ZEPT_API extern "C" __attribute__((visibility("default")))
#else
#define ZEPT_API extern __attribute__((visibility("default")))
#endif

// Opens the definition of a public enumeration. In C the enum is a plain 4-byte enum. In C++ it
// has the fixed underlying type int32_t (the same 4 bytes and calling convention), so that every
// 32-bit value a C caller passes for it is a value of the type: the libraries take such arguments
// as the integers they are and refuse the ones outside the enum's items by their documented codes.
#ifdef __cplusplus
#define ZEPT_ENUM(name) enum name : int32_t
#else
#define ZEPT_ENUM(name) enum name
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------------
// Enumerations
// ---------------------------------------------------------------------------------------------

// The enumerations keep their aligned values (the formatter does not read ZEPT_ENUM as an enum).
// clang-format off
// Interface versions of the three libraries, as each reports it in its lib_version
// and accepts in its lib_init (the major number).
typedef ZEPT_ENUM(zept_lib_version_et) {
    ZEPTCLIB_VERSION_MAJOR = 3,
    ZEPTCLIB_VERSION_MINOR = 2,
    ZEPTCLIB_VERSION_BUILD = 0,
    ZEPTRLIB_VERSION_MAJOR = 3,
    ZEPTRLIB_VERSION_MINOR = 0,
    ZEPTRLIB_VERSION_BUILD = 0,
    ZEPTDLIB_VERSION_MAJOR = 3,
    ZEPTDLIB_VERSION_MINOR = 5,
    ZEPTDLIB_VERSION_BUILD = 0,
} zept_lib_version_et;

// Chip-level trigger chosen by the configurator's trigger getter and setter.
typedef ZEPT_ENUM(zeptcl_tg_type_et) {
    ZEPTCL_TGT_RESET    = 0,
    ZEPTCL_TGT_KRAB_SUS = 1,
    ZEPTCL_TGT_BUS_ERR  = 2,
} zeptcl_tg_type_et;

// Decoding mode of the decoder's decode call. Every value but 5 and 240 decodes the next buffer
// of a continuous recording, as ZEPTDL_DM_CONT does.
typedef ZEPT_ENUM(zeptdl_decoding_mode_et) {
    ZEPTDL_DM_SINGLE     = 5,    // one complete buffer, post-processed
    ZEPTDL_DM_CONT       = 12,   // the next buffer of a continuous recording
    ZEPTDL_DM_SINGLE_RAW = 240,  // one complete buffer without post-processing
} zeptdl_decoding_mode_et;

// Flow kind of one instruction, as the decoder's instruction-type query reports it.
typedef ZEPT_ENUM(zeptdl_flow_instr_type_et) {
    ZEPTDL_FIT_UNKNOWN = 0,
    ZEPTDL_FIT_NONE    = 1,
    ZEPTDL_FIT_BRANCH  = 2,
    ZEPTDL_FIT_JI      = 3,
    ZEPTDL_FIT_CALL    = 4,
    ZEPTDL_FIT_CALLI   = 5,
    ZEPTDL_FIT_RET     = 6,
    ZEPTDL_FIT_RFE     = 7,
    ZEPTDL_FIT_RFM     = 8,
    ZEPTDL_FIT_RFH     = 9,
} zeptdl_flow_instr_type_et;

// Option bits of the decoder's message-text call. The single options come first; the
// others are their sums, named by the letters B, S, C, M, A, T of the options they hold.
typedef ZEPT_ENUM(zeptdl_msg_str_option_et) {
    ZEPTDL_MSO_BASIC             = 1,
    ZEPTDL_MSO_SYMBOL            = 2,
    ZEPTDL_MSO_COMMENT           = 4,
    ZEPTDL_MSO_COMMENT_MULTILINE = 12,
    ZEPTDL_MSO_ADVANCED          = 32,
    ZEPTDL_MSO_TDR               = 128,
    ZEPTDL_MSO_BSCMAT            = 175,
    ZEPTDL_MSO_BSCMA             = 47,
    ZEPTDL_MSO_BSCM              = 15,
    ZEPTDL_MSO_BSC               = 7,
    ZEPTDL_MSO_BSCAT             = 167,
    ZEPTDL_MSO_BSCA              = 39,
    ZEPTDL_MSO_BS                = 3,
} zeptdl_msg_str_option_et;

// Configuration variant of a configuration record.
typedef ZEPT_ENUM(zeptl_crsv_et) {
    ZEPTL_CRSV_HOT       = 1,
    ZEPTL_CRSV_HAR       = 2,
    ZEPTL_CRSV_NO_START  = 4,
    ZEPTL_CRSV_NO_FRILLS = 6,
    ZEPTL_CRSV_DAPEK2G   = 9,
    ZEPTL_CRSV_CLEANUP   = 12,
} zeptl_crsv_et;

// Return code of every function of the three interfaces. The codes are bit-coded failure
// classes; two items may share a value (FUNCTION_FAILED and DEVICE_DATA), and a code that
// combines classes may reach a caller without an item of its own. UNKNOWN_ERROR is bit 31: it is
// written as a signed int so that the enum keeps a signed 32-bit type (it reads as INT32_MIN).
typedef ZEPT_ENUM(zeptl_return_et) {
    ZEPTL_RET_SUCCESS                   = 0x0,
    ZEPTL_RET_DEVICE_PORST              = 0x1,        // power-on reset of the device detected
    ZEPTL_RET_FUNCTION_FAILED           = 0x10,
    ZEPTL_RET_DEVICE_DATA               = 0x10,       // a data access to the device failed
    ZEPTL_RET_DEVICE_DATA_PORST         = 0x11,
    ZEPTL_RET_DEVICE_CONNECTION         = 0x100,      // connection to the device lost
    ZEPTL_RET_TOOL_HW_CONNECTION        = 0x300,      // debug tool or access server lost or absent
    // Decoded with errors, or stopped at data that cannot be decoded: the messages decoded stay
    // available. Also the answer of a decoding mode refused for the recording-buffer mode, which
    // leaves no messages.
    ZEPTL_RET_TRACE_DECODING_ERRORS     = 0x10000,
    ZEPTL_RET_ERROR_ELF_FILE            = 0x100000,
    ZEPTL_RET_ERROR_TRACE_FILE          = 0x400000,
    ZEPTL_RET_ERROR_ZEPTC_FILE          = 0x200000,
    ZEPTL_RET_FUNCTION_USED_WRONGLY     = 0x1000000,  // wrong state or order of calls
    ZEPTL_RET_FUNCTION_NOT_SUPPORTED    = 0x10000000,
    ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED = 0x20000000,
    ZEPTL_RET_UNKNOWN_ERROR             = (int)0x80000000,  // out of memory, or a failure inside
                                                            // the library; the process goes on
} zeptl_return_et;

// Recording capability of the connected device.
typedef ZEPT_ENUM(zeptrl_cplty_et) {
    ZEPTRL_CPLTY_UNKNOWN               = 0,
    ZEPTRL_CPLTY_NO_TRACE              = 1,
    ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY     = 4,
    ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE = 8,
    ZEPTRL_CPLTY_CONT_TRACE_RELIABLE   = 12,
} zeptrl_cplty_et;

// Recording state reported by the recorder.
typedef ZEPT_ENUM(zeptrl_recstate_et) {
    ZEPTRL_RECSTATE_IDLE       = 0,
    ZEPTRL_RECSTATE_PRE_TRIG   = 1,
    ZEPTRL_RECSTATE_POST_TRIG  = 2,
    ZEPTRL_RECSTATE_CONTINUOUS = 8,
    ZEPTRL_RECSTATE_UNKNOWN    = 255,
} zeptrl_recstate_et;

// Access type that fires a data trigger.
typedef ZEPT_ENUM(zctrl_acctp_et) {
    ZCTRL_ACCTP_ALL     = 0,
    ZCTRL_ACCTP_READ    = 1,
    ZCTRL_ACCTP_WRITE   = 2,
    ZCTRL_ACCTP_COMPLEX = 255,
} zctrl_acctp_et;

// CPU access path that refines a CPU bus master (value range of busma_sub).
typedef ZEPT_ENUM(zctrl_bmsub_et) {
    ZCTRL_BMSUB_CPU_DISABLED = 0,
    ZCTRL_BMSUB_CPU_DMI      = 1,
    ZCTRL_BMSUB_CPU_DMISAFE  = 2,
    ZCTRL_BMSUB_CPU_PMI      = 3,
} zctrl_bmsub_et;

// Bus master that qualifies a data observation (CPU n is 0xC00 + n).
typedef ZEPT_ENUM(zctrl_busma_et) {
    ZCTRL_BUSMA_DISABLED = 0x0,
    ZCTRL_BUSMA_CPU0     = 0xC00,
    ZCTRL_BUSMA_CPU1     = 0xC01,
    ZCTRL_BUSMA_CPU2     = 0xC02,
    ZCTRL_BUSMA_CPU3     = 0xC03,
    ZCTRL_BUSMA_CPU4     = 0xC04,
    ZCTRL_BUSMA_CPU5     = 0xC05,
    ZCTRL_BUSMA_CPUCS    = 0xC0F,
    ZCTRL_BUSMA_CPU_C0   = 0xCFF,
    ZCTRL_BUSMA_PPU0     = 0x1C20,
    ZCTRL_BUSMA_DMA0     = 0x40D0,
    ZCTRL_BUSMA_DMA1     = 0x40D1,
    ZCTRL_BUSMA_CBS      = 0x4400,
    ZCTRL_BUSMA_TRIF     = 0x4410,
    ZCTRL_BUSMA_GETH0    = 0x8000,
    ZCTRL_BUSMA_GETH1    = 0x8001,
    ZCTRL_BUSMA_LETH0    = 0x8010,
    ZCTRL_BUSMA_LETH1    = 0x8011,
    ZCTRL_BUSMA_MCXCAN0  = 0x8020,
    ZCTRL_BUSMA_HSSL0    = 0x8040,
    ZCTRL_BUSMA_HSSL1    = 0x8041,
    ZCTRL_BUSMA_GTM0     = 0x8080,
    ZCTRL_BUSMA_PCIE0    = 0x80C0,
    ZCTRL_BUSMA_PCIE1    = 0x80C1,
    ZCTRL_BUSMA_DRET0    = 0x8100,
    ZCTRL_BUSMA_DRET1    = 0x8101,
    ZCTRL_BUSMA_SDMMC0   = 0x8140,
    ZCTRL_BUSMA_XSPI0    = 0x8180,
    ZCTRL_BUSMA_CIF      = 0x8804,
    ZCTRL_BUSMA_RIF0     = 0x8810,
    ZCTRL_BUSMA_RIF1     = 0x8811,
    ZCTRL_BUSMA_RMEM     = 0x8820,
    ZCTRL_BUSMA_RDMA     = 0x8828,
    ZCTRL_BUSMA_AMU      = 0xF802,
    ZCTRL_BUSMA_HSM      = 0xF804,
    ZCTRL_BUSMA_ERR      = 0xFE00,
    ZCTRL_BUSMA_COMPLEX  = 0xFFFF,
} zctrl_busma_et;

// Enable state of the status trace of an observation point.
typedef ZEPT_ENUM(zctrl_dienc_et) {
    ZCTRL_DIENC_DISABLED = 0,
    ZCTRL_DIENC_ENABLED  = 1,
    ZCTRL_DIENC_COMPLEX  = 255,
} zctrl_dienc_et;

// Bus-master qualification of data trace.
typedef ZEPT_ENUM(zctrl_dtubmq_et) {
    ZCTRL_DTUBMQ_DISABLED = 0,
    ZCTRL_DTUBMQ_ONLY     = 1,
    ZCTRL_DTUBMQ_EXCLUDE  = 2,
} zctrl_dtubmq_et;

// Subtype of a program-trace message.
typedef ZEPT_ENUM(zctrl_msg_subtype_ptu_et) {
    ZCTRL_MSTP_UNKNOWN    = 0,
    ZCTRL_MSTP_SEQUENCE   = 1,
    ZCTRL_MSTP_CFT_CALL   = 5,
    ZCTRL_MSTP_CFT_RET    = 6,
    ZCTRL_MSTP_CFT_SAMPLE = 7,
} zctrl_msg_subtype_ptu_et;

// Message type of a decoded message.
typedef ZEPT_ENUM(zctrl_msg_type_et) {
    ZCTRL_MT_UNKNOWN            = 0,
    ZCTRL_MT_ENDOFTRACE         = 1,
    ZCTRL_MT_IFTG               = 4,
    ZCTRL_MT_IGNORE             = 9,
    ZCTRL_MT_ERROR_MSG_FIFO     = 10,
    ZCTRL_MT_ERROR_MSG_FIFO_PTU = 11,
    ZCTRL_MT_ERROR_MSG_OTHER    = 13,
    ZCTRL_MT_DATA               = 20,
    ZCTRL_MT_WATCH              = 21,
    ZCTRL_MT_COUNTER            = 22,
    ZCTRL_MT_TIME               = 23,
    ZCTRL_MT_STATUS             = 24,
    ZCTRL_MT_OTGB               = 27,
    ZCTRL_MT_PTU                = 30,
} zctrl_msg_type_et;

// Data trace mode of an observation block. Bit-coded: 0x20 address, 0x10 data,
// 0x02 reads, 0x01 writes; 192 is the "complex" answer.
typedef ZEPT_ENUM(zctrl_obdtm_et) {
    ZCTRL_OBDTM_DISABLED = 0,
    ZCTRL_OBDTM_ADRW     = 51,
    ZCTRL_OBDTM_A_RW     = 35,
    ZCTRL_OBDTM_A__W     = 33,
    ZCTRL_OBDTM_A_R      = 34,
    ZCTRL_OBDTM_AD_W     = 49,
    ZCTRL_OBDTM_ADR      = 50,
    ZCTRL_OBDTM_COMPLEX  = 192,
} zctrl_obdtm_et;

// Observation point (trace source), numbered as the trace module's multiplexer numbers
// it. CPU n is 192 + n; its SRI point 208 + n and its IIM point 224 + n.
typedef ZEPT_ENUM(zctrl_opoint_et) {
    ZCTRL_OPOINT_UNKNOWN  = 0,
    ZCTRL_OPOINT_DISABLED = 0,
    ZCTRL_OPOINT_ZEPT     = 16,
    ZCTRL_OPOINT_OTGB     = 20,
    ZCTRL_OPOINT_OTGBM    = 22,
    ZCTRL_OPOINT_DMA      = 144,
    ZCTRL_OPOINT_DMA0M0   = 145,
    ZCTRL_OPOINT_DMA0M1   = 146,
    ZCTRL_OPOINT_DMA1     = 147,
    ZCTRL_OPOINT_SPU0     = 160,
    ZCTRL_OPOINT_SPU1     = 161,
    ZCTRL_OPOINT_PPU      = 168,
    ZCTRL_OPOINT_PPUIIM   = 169,
    ZCTRL_OPOINT_SPB      = 176,
    ZCTRL_OPOINT_CPB      = 177,
    ZCTRL_OPOINT_OLDA     = 191,
    ZCTRL_OPOINT_CPU0     = 192,
    ZCTRL_OPOINT_CPU1     = 193,
    ZCTRL_OPOINT_CPU2     = 194,
    ZCTRL_OPOINT_CPU3     = 195,
    ZCTRL_OPOINT_CPU4     = 196,
    ZCTRL_OPOINT_CPU5     = 197,
    ZCTRL_OPOINT_CPUCS    = 207,
    ZCTRL_OPOINT_SRICPU0  = 208,
    ZCTRL_OPOINT_SRICPU1  = 209,
    ZCTRL_OPOINT_SRICPU2  = 210,
    ZCTRL_OPOINT_SRICPU3  = 211,
    ZCTRL_OPOINT_SRICPU4  = 212,
    ZCTRL_OPOINT_SRICPU5  = 213,
    ZCTRL_OPOINT_SRICPUCS = 223,
    ZCTRL_OPOINT_IIMCPU0  = 224,
    ZCTRL_OPOINT_IIMCPU1  = 225,
    ZCTRL_OPOINT_IIMCPU2  = 226,
    ZCTRL_OPOINT_IIMCPU3  = 227,
    ZCTRL_OPOINT_IIMCPU4  = 228,
    ZCTRL_OPOINT_IIMCPU5  = 229,
    ZCTRL_OPOINT_IIMCPUCS = 239,
    ZCTRL_OPOINT_PMU_PF0  = 240,
    ZCTRL_OPOINT_PMU_PF01 = 241,
    ZCTRL_OPOINT_PMU_PF1  = 244,
    ZCTRL_OPOINT_PMU_PF23 = 245,
    ZCTRL_OPOINT_PMU_DF   = 246,
    ZCTRL_OPOINT_XBAR     = 247,
    ZCTRL_OPOINT_SRI_LMU  = 248,
    ZCTRL_OPOINT_SRI      = 249,
    ZCTRL_OPOINT_LMU0     = 250,
    ZCTRL_OPOINT_COMPLEX  = 255,
} zctrl_opoint_et;

// Source class of a trigger-bus lane (6 is not used). The classes above PMS serve
// generation-3 devices.
typedef ZEPT_ENUM(zctrl_otgb_src_et) {
    ZCTRL_OTGB_SRC_DISABLED = 0,
    ZCTRL_OTGB_SRC_INT      = 1,
    ZCTRL_OTGB_SRC_DMA      = 2,
    ZCTRL_OTGB_SRC_SMU      = 3,
    ZCTRL_OTGB_SRC_VADC     = 4,
    ZCTRL_OTGB_SRC_PMS      = 5,
    ZCTRL_OTGB_SRC_ERAY     = 7,
    ZCTRL_OTGB_SRC_CAN      = 8,
    ZCTRL_OTGB_SRC_HSSL     = 9,
    ZCTRL_OTGB_SRC_HSCT     = 10,
    ZCTRL_OTGB_SRC_GTM      = 11,
    ZCTRL_OTGB_SRC_EGTM     = 12,
    ZCTRL_OTGB_SRC_SBCU     = 13,
    ZCTRL_OTGB_SRC_CBCU     = 14,
    ZCTRL_OTGB_SRC_CSS      = 15,
    ZCTRL_OTGB_SRC_PCIE     = 16,
    ZCTRL_OTGB_SRC_PPUC     = 17,
    ZCTRL_OTGB_SRC_COMPLEX  = 255,
} zctrl_otgb_src_et;

// Trigger source selected on a 16-bit trigger-bus lane: source class x 100 plus the
// selection within the class; 0xC000 is the "complex" answer.
typedef ZEPT_ENUM(zctrl_otgb_ts16_et) {
    ZCTRL_OTGB_TS16_DISABLED   = 0,
    ZCTRL_OTGB_TS16_INT_SSI    = 101,
    ZCTRL_OTGB_TS16_INT_SP     = 102,
    ZCTRL_OTGB_TS16_INT_IS     = 111,
    ZCTRL_OTGB_TS16_INT_SPA    = 112,
    ZCTRL_OTGB_TS16_DMA_PF     = 201,
    ZCTRL_OTGB_TS16_DMA_ERR    = 202,
    ZCTRL_OTGB_TS16_DMA_C15    = 208,
    ZCTRL_OTGB_TS16_DMA_C31    = 209,
    ZCTRL_OTGB_TS16_DMA_C47    = 210,
    ZCTRL_OTGB_TS16_DMA_C63    = 211,
    ZCTRL_OTGB_TS16_DMA_C79    = 212,
    ZCTRL_OTGB_TS16_DMA_C95    = 213,
    ZCTRL_OTGB_TS16_DMA_C111   = 214,
    ZCTRL_OTGB_TS16_DMA_C127   = 215,
    ZCTRL_OTGB_TS16_SMU_SMU    = 301,
    ZCTRL_OTGB_TS16_SMU_SAFE0  = 302,
    ZCTRL_OTGB_TS16_SMU_SAFE1  = 303,
    ZCTRL_OTGB_TS16_SMU_CS     = 304,
    ZCTRL_OTGB_TS16_VADC_SSIGC = 401,
    ZCTRL_OTGB_TS16_VADC_SSIGF = 402,
    ZCTRL_OTGB_TS16_ADC_TS1    = 403,
    ZCTRL_OTGB_TS16_ADC_TS2    = 404,
    ZCTRL_OTGB_TS16_PMS_ADCMON = 501,
    ZCTRL_OTGB_TS16_PMS_EVRCON = 502,
    ZCTRL_OTGB_TS16_PMS_PMS    = 511,
    ZCTRL_OTGB_TS16_PMS_EVRC   = 512,
    ZCTRL_OTGB_TS16_ERAY_SEP   = 601,
    ZCTRL_OTGB_TS16_ERAY_MC    = 602,
    ZCTRL_OTGB_TS16_CAN_CAN    = 701,
    ZCTRL_OTGB_TS16_HSSL_STR   = 801,
    ZCTRL_OTGB_TS16_HSSL_ERR   = 802,
    ZCTRL_OTGB_TS16_HSCT_HSCT  = 901,
    ZCTRL_OTGB_TS16_GTM_IOS    = 1001,
    ZCTRL_OTGB_TS16_GTM_MCSI   = 1002,
    ZCTRL_OTGB_TS16_GTM_MCSE   = 1003,
    ZCTRL_OTGB_TS16_GTM_MCSO   = 1004,
    ZCTRL_OTGB_TS16_EGTM_IOS   = 1101,
    ZCTRL_OTGB_TS16_BCU_BCU    = 1201,
    ZCTRL_OTGB_TS16_CSS_CSS    = 1301,
    ZCTRL_OTGB_TS16_PCIE_PCIE0 = 1401,
    ZCTRL_OTGB_TS16_PCIE_PCIE1 = 1402,
    ZCTRL_OTGB_TS16_PCIE_PCIE2 = 1403,
    ZCTRL_OTGB_TS16_PPU_PPU    = 1501,
    ZCTRL_OTGB_TS16_COMPLEX    = 0xC000,
} zctrl_otgb_ts16_et;

// Program trace mode of a CPU observation point.
typedef ZEPT_ENUM(zctrl_pobptm_et) {
    ZCTRL_POBPTM_DISABLED = 0,
    ZCTRL_POBPTM_INSTR    = 1,
    ZCTRL_POBPTM_FLOW     = 2,
    ZCTRL_POBPTM_FUNC     = 3,
    ZCTRL_POBPTM_COMPLEX  = 192,
} zctrl_pobptm_et;

// Range comparison: none, inside the closed range, outside it.
typedef ZEPT_ENUM(zctrl_range_et) {
    ZCTRL_RANGE_DISABLED = 0,
    ZCTRL_RANGE_IN       = 1,
    ZCTRL_RANGE_OO       = 2,
} zctrl_range_et;

// Mode of the recording buffer.
typedef ZEPT_ENUM(zctrl_recbuf_et) {
    ZCTRL_RECBUF_STOP_FULL = 0,
    ZCTRL_RECBUF_CIRCULAR  = 1,
    ZCTRL_RECBUF_FIFO_IFTG = 2,
    ZCTRL_RECBUF_FIFO_IFSD = 3,
    ZCTRL_RECBUF_COMPLEX   = 255,
} zctrl_recbuf_et;

// Address qualification of data trace; PQ is the program qualification.
typedef ZEPT_ENUM(zctrl_rqdop_et) {
    ZCTRL_RQDOP_DISABLED = 0,
    ZCTRL_RQDOP_IN       = 1,
    ZCTRL_RQDOP_OO       = 2,
    ZCTRL_RQDOP_PQ_ONLY  = 16,
    ZCTRL_RQDOP_PQ_OR_IN = 17,
    ZCTRL_RQDOP_PQ_OR_OO = 18,
    ZCTRL_RQDOP_COMPLEX  = 255,
} zctrl_rqdop_et;

// State condition of a trigger or qualification.
typedef ZEPT_ENUM(zctrl_statecdtn_et) {
    ZCTRL_STATECDTN_NOCO    = 0,
    ZCTRL_STATECDTN_IN      = 1,
    ZCTRL_STATECDTN_OO      = 2,
    ZCTRL_STATECDTN_COMPLEX = 255,
} zctrl_statecdtn_et;

// Trigger action.
typedef ZEPT_ENUM(zctrl_tgact_et) {
    ZCTRL_TGACT_DISABLED   = 0,
    ZCTRL_TGACT_TRACE_REC  = 2,
    ZCTRL_TGACT_WATCHPOINT = 4,
    ZCTRL_TGACT_WP_WITH_TS = 5,
    ZCTRL_TGACT_TIMESTAMP  = 6,
    ZCTRL_TGACT_COND_4DT   = 8,
    ZCTRL_TGACT_COMPLEX    = 255,
} zctrl_tgact_et;

// Time-stamp mode of the trace module.
typedef ZEPT_ENUM(zctrl_time_et) {
    ZCTRL_TIME_DISABLED    = 0,
    ZCTRL_TIME_TICKS       = 8,
    ZCTRL_TIME_R_AND_TICKS = 9,
    ZCTRL_TIME_BY_TRIGGERS = 20,
    ZCTRL_TIME_TASK_QUAL   = 40,
    ZCTRL_TIME_R_BY_TASK   = 44,
    ZCTRL_TIME_COMPLEX     = 255,
} zctrl_time_et;

// Format of trace data handed to the decoder.
typedef ZEPT_ENUM(zctrl_trace_data_format_et) {
    ZCTRL_TDF_TDR  = 0,
    ZCTRL_TDF_QBRX = 16,
    ZCTRL_TDF_ERR  = 238,
    ZCTRL_TDF_KEEP = 128,  // no data: the re-run request zeptdl_decode(NULL, 0, ZCTRL_TDF_KEEP, dm)
} zctrl_trace_data_format_et;

// Trigger position in the recording buffer, per cent of the buffer before the trigger.
typedef ZEPT_ENUM(zctrl_tritra_et) {
    ZCTRL_TRITRA_START   = 0,
    ZCTRL_TRITRA_10      = 10,
    ZCTRL_TRITRA_30      = 30,
    ZCTRL_TRITRA_60      = 60,
    ZCTRL_TRITRA_90      = 90,
    ZCTRL_TRITRA_END     = 100,
    ZCTRL_TRITRA_COMPLEX = 255,
} zctrl_tritra_et;

// JTAG identification codes of the supported chips: bits 31-28 silicon step, bits
// 27-12 part number, bits 11-0 0x083 (DAPEK2G excepted). Catalogue look-ups mask the step.
typedef ZEPT_ENUM(jovt_device_type_t) {
    JOVT_DEVICE_TYPE_QV1AX    = 0x00202083,
    JOVT_DEVICE_TYPE_QV1AX_A  = 0x10202083,
    JOVT_DEVICE_TYPE_QV1BX    = 0x00201083,
    JOVT_DEVICE_TYPE_QV1BX_A  = 0x10201083,
    JOVT_DEVICE_TYPE_QV1CX    = 0x00200083,
    JOVT_DEVICE_TYPE_QV1CX_A  = 0x10200083,
    JOVT_DEVICE_TYPE_QV1DX    = 0x001E8083,
    JOVT_DEVICE_TYPE_QV1DX_A  = 0x101E8083,
    JOVT_DEVICE_TYPE_QV1DX_B  = 0x201E8083,
    JOVT_DEVICE_TYPE_QV1EX    = 0x001DA083,
    JOVT_DEVICE_TYPE_QV1J4ED  = 0x101DA083,
    JOVT_DEVICE_TYPE_QV1EX_A  = 0x201DA083,
    JOVT_DEVICE_TYPE_QV1EX_B  = 0x301DA083,
    JOVT_DEVICE_TYPE_QV1EX_C  = 0x401DA083,
    JOVT_DEVICE_TYPE_QV1EX_D  = 0x501DA083,
    JOVT_DEVICE_TYPE_QV1FX    = 0x001E9083,
    JOVT_DEVICE_TYPE_QV1FX_A  = 0x101E9083,
    JOVT_DEVICE_TYPE_QV1FX_B  = 0x201E9083,
    JOVT_DEVICE_TYPE_QV2AX    = 0x0020B083,
    JOVT_DEVICE_TYPE_QV2AX_A  = 0x1020B083,
    JOVT_DEVICE_TYPE_QV2AXE   = 0x0020C083,
    JOVT_DEVICE_TYPE_QV2AXE_A = 0x1020C083,
    JOVT_DEVICE_TYPE_QV2BX    = 0x0020A083,
    JOVT_DEVICE_TYPE_QV2BX_A  = 0x1020A083,
    JOVT_DEVICE_TYPE_QV2CX    = 0x00209083,
    JOVT_DEVICE_TYPE_QV2CX_A  = 0x10209083,
    JOVT_DEVICE_TYPE_QV2DX    = 0x00207083,
    JOVT_DEVICE_TYPE_QV2DX_A  = 0x10207083,
    JOVT_DEVICE_TYPE_QV2DXE   = 0x00208083,
    JOVT_DEVICE_TYPE_QV2DXE_A = 0x10208083,
    JOVT_DEVICE_TYPE_QV2EX    = 0x00206083,
    JOVT_DEVICE_TYPE_QV2EX_A  = 0x10206083,
    JOVT_DEVICE_TYPE_QV2GX    = 0x00215083,
    JOVT_DEVICE_TYPE_QV2GX_A  = 0x10215083,
    JOVT_DEVICE_TYPE_QV2FX    = 0x00205083,
    JOVT_DEVICE_TYPE_QV2FX_A  = 0x10205083,
    JOVT_DEVICE_TYPE_QV2FX_B  = 0x20205083,
    JOVT_DEVICE_TYPE_DAPEK2G  = 0x0000DA9E,
    JOVT_DEVICE_TYPE_QV3AX    = 0x00219083,
    JOVT_DEVICE_TYPE_QV3AX_A  = 0x10219083,
    // QV3BX and QV3BX_A stand for no device of the catalogue: zeptcl_init refuses them as an
    // unknown device ("Device not supported"). The QV3Bx is 0x00226083.
    JOVT_DEVICE_TYPE_QV3BX    = 0x00218083,
    JOVT_DEVICE_TYPE_QV3BX_A  = 0x10218083,
    JOVT_DEVICE_TYPE_QV3CX    = 0x0021A083,
    JOVT_DEVICE_TYPE_QV3CX_A  = 0x1021A083,
    JOVT_DEVICE_TYPE_QV3DX    = 0x0021B083,
    JOVT_DEVICE_TYPE_QV3DX_A  = 0x1021B083,
    JOVT_DEVICE_TYPE_QV3EX    = 0x0021C083,
    JOVT_DEVICE_TYPE_QV3EX_A  = 0x1021C083,
    JOVT_DEVICE_TYPE_QV3FX    = 0x0021E083,
    JOVT_DEVICE_TYPE_QV3FX_A  = 0x1021E083,
    JOVT_DEVICE_TYPE_QV3FX_B  = 0x2021E083,
    // QV3GX and QV3GX_A stand for no device of the catalogue either (refused the same way). The
    // QV3Gx is 0x00225083.
    JOVT_DEVICE_TYPE_QV3GX    = 0x0021D083,
    JOVT_DEVICE_TYPE_QV3GX_A  = 0x1021D083,
} jovt_device_type_t;
// clang-format on

// Parameters and results of enum type are 32-bit integers (not so with -fshort-enums).
ZEPT_STATIC_ASSERT(sizeof(zept_lib_version_et) == 4, "zept_lib_version_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptcl_tg_type_et) == 4, "zeptcl_tg_type_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptdl_decoding_mode_et) == 4, "zeptdl_decoding_mode_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptdl_flow_instr_type_et) == 4, "zeptdl_flow_instr_type_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptdl_msg_str_option_et) == 4, "zeptdl_msg_str_option_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptl_crsv_et) == 4, "zeptl_crsv_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptl_return_et) == 4, "zeptl_return_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptrl_cplty_et) == 4, "zeptrl_cplty_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zeptrl_recstate_et) == 4, "zeptrl_recstate_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_acctp_et) == 4, "zctrl_acctp_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_bmsub_et) == 4, "zctrl_bmsub_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_busma_et) == 4, "zctrl_busma_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_dienc_et) == 4, "zctrl_dienc_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_dtubmq_et) == 4, "zctrl_dtubmq_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_msg_subtype_ptu_et) == 4, "zctrl_msg_subtype_ptu_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_msg_type_et) == 4, "zctrl_msg_type_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_obdtm_et) == 4, "zctrl_obdtm_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_opoint_et) == 4, "zctrl_opoint_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_otgb_src_et) == 4, "zctrl_otgb_src_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_otgb_ts16_et) == 4, "zctrl_otgb_ts16_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_pobptm_et) == 4, "zctrl_pobptm_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_range_et) == 4, "zctrl_range_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_recbuf_et) == 4, "zctrl_recbuf_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_rqdop_et) == 4, "zctrl_rqdop_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_statecdtn_et) == 4, "zctrl_statecdtn_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_tgact_et) == 4, "zctrl_tgact_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_time_et) == 4, "zctrl_time_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_trace_data_format_et) == 4,
                   "zctrl_trace_data_format_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(zctrl_tritra_et) == 4, "zctrl_tritra_et is 32 bits");
ZEPT_STATIC_ASSERT(sizeof(jovt_device_type_t) == 4, "jovt_device_type_t is 32 bits");

// ---------------------------------------------------------------------------------------------
// Version and configuration records
// ---------------------------------------------------------------------------------------------

// Version of a library, as its lib_version returns it (static storage of the library). The same
// four bytes read as one little-endian 32-bit word give major in the low byte, minor in the next
// and build in the upper 16 bits.
typedef struct zeptl_version_st {
    uint8_t major;
    uint8_t minor;
    uint16_t build;
} zeptl_version_st;
ZEPT_STATIC_ASSERT(sizeof(zeptl_version_st) == 4, "zeptl_version_st is 4 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptl_version_st, minor) == 1, "zeptl_version_st.minor");
ZEPT_STATIC_ASSERT(offsetof(zeptl_version_st, build) == 2, "zeptl_version_st.build");

// Number of register words of a configuration record and the most register pairs it holds.
#define ZEPTL_ZEPTC_NUM_WORDS 3000
#define ZEPTL_ZEPTC_MAX_REGS 1500

// Configuration record of one device's trace module, the form in which a configuration travels
// between the libraries. Pair i is (reg_data[i], reg_data[vsi + i]) for i below num_reg. Producers
// fill a record with vsi 1500 and hand it out compacted (vsi == num_reg, values right behind the
// addresses); readers always take the values from vsi.
typedef struct zeptl_zeptc_st {
    uint8_t zeptc_hdr_type;   // header kind; 0 from every producer, read by nobody
    uint8_t hdr_reserved[3];  // 0
    uint32_t zept_device;     // generic id of the trace-module family; 0x0BADBAD0 for none
    uint32_t device_type;     // JTAG id of the device (jovt_device_type_t)
    uint32_t crsv;            // configuration variant, zeptl_crsv_et
    uint32_t reserved[2];     // 0
    uint32_t num_reg;         // number of register pairs, at most ZEPTL_ZEPTC_MAX_REGS
    uint32_t vsi;             // word index in reg_data of the first value
    uint32_t reg_data[ZEPTL_ZEPTC_NUM_WORDS];  // addresses from word 0, values from word vsi
} zeptl_zeptc_st;
ZEPT_STATIC_ASSERT(sizeof(zeptl_zeptc_st) == 12032, "zeptl_zeptc_st is 12032 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, zept_device) == 4, "zeptl_zeptc_st.zept_device");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, device_type) == 8, "zeptl_zeptc_st.device_type");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, crsv) == 12, "zeptl_zeptc_st.crsv");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, reserved) == 16, "zeptl_zeptc_st.reserved");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, num_reg) == 24, "zeptl_zeptc_st.num_reg");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, vsi) == 28, "zeptl_zeptc_st.vsi");
ZEPT_STATIC_ASSERT(offsetof(zeptl_zeptc_st, reg_data) == 32, "zeptl_zeptc_st.reg_data");

// ---------------------------------------------------------------------------------------------
// Trace-module control records
//
// A getter clears the record it fills; a field holding the "complex" value of its enum (255; 192
// for the trace modes, 0xFFFF for the bus master, 0xC000 for the trigger-bus selection) means that
// the registers hold a setting the record cannot express.
// ---------------------------------------------------------------------------------------------

// Address range. "In" means start <= address <= end (both inclusive); start == end is one
// address. With ctrl 0 start and end are ignored.
typedef struct zctrl_addr_range_st {
    uint32_t ctrl;   // zctrl_range_et: 0 no range, 1 in range, 2 out of range
    uint32_t start;  // first address
    uint32_t end;    // last address, inclusive
} zctrl_addr_range_st;
ZEPT_STATIC_ASSERT(sizeof(zctrl_addr_range_st) == 12, "zctrl_addr_range_st is 12 bytes");
ZEPT_STATIC_ASSERT(offsetof(zctrl_addr_range_st, start) == 4, "zctrl_addr_range_st.start");
ZEPT_STATIC_ASSERT(offsetof(zctrl_addr_range_st, end) == 8, "zctrl_addr_range_st.end");

// Comparison of a data value: in range means start <= value <= end (equality when start == end),
// out of range the opposite; only the bits of mask take part.
typedef struct zctrl_data_range_st {
    uint32_t ctrl;     // zctrl_range_et: 0 no comparison, 1 in range / equal, 2 out / not equal
    uint32_t decimal;  // 1: the bounds were written (and are printed) in decimal; 0 hexadecimal
    uint8_t sign_bit;  // 0 unsigned; else index of the sign bit (7, 15, 31 or 63)
    uint64_t start;    // lower bound, already masked
    uint64_t end;      // upper bound, already masked
    uint64_t mask;     // bits of the value that take part
} zctrl_data_range_st;
ZEPT_STATIC_ASSERT(sizeof(zctrl_data_range_st) == 40, "zctrl_data_range_st is 40 bytes");
ZEPT_STATIC_ASSERT(offsetof(zctrl_data_range_st, decimal) == 4, "zctrl_data_range_st.decimal");
ZEPT_STATIC_ASSERT(offsetof(zctrl_data_range_st, sign_bit) == 8, "zctrl_data_range_st.sign_bit");
ZEPT_STATIC_ASSERT(offsetof(zctrl_data_range_st, start) == 16, "zctrl_data_range_st.start");
ZEPT_STATIC_ASSERT(offsetof(zctrl_data_range_st, end) == 24, "zctrl_data_range_st.end");
ZEPT_STATIC_ASSERT(offsetof(zctrl_data_range_st, mask) == 32, "zctrl_data_range_st.mask");

// Recording buffer. A getter starts from zctrl_recbuf = zctrl_tritra = 255 and zero elsewhere.
typedef struct zctrl_recbuf_ctrl_st {
    uint32_t addr_kb_start;  // start of the buffer in KB from the start of its trace memory
    uint32_t size_kb;        // size of the buffer in KB
    uint32_t base_addr;      // target address at which that trace memory begins
    uint32_t zctrl_recbuf;   // zctrl_recbuf_et: recording mode
    uint32_t zctrl_tritra;   // zctrl_tritra_et: trigger position in the buffer
    uint32_t trace_memory;   // memory holding the buffer: 1 TCM, 2 XTM, 3 TRAM, 4 TBUF, 8 RAM
} zctrl_recbuf_ctrl_st;
ZEPT_STATIC_ASSERT(sizeof(zctrl_recbuf_ctrl_st) == 24, "zctrl_recbuf_ctrl_st is 24 bytes");
ZEPT_STATIC_ASSERT(offsetof(zctrl_recbuf_ctrl_st, size_kb) == 4, "zctrl_recbuf_ctrl_st.size_kb");
ZEPT_STATIC_ASSERT(offsetof(zctrl_recbuf_ctrl_st, base_addr) == 8,
                   "zctrl_recbuf_ctrl_st.base_addr");
ZEPT_STATIC_ASSERT(offsetof(zctrl_recbuf_ctrl_st, zctrl_recbuf) == 12,
                   "zctrl_recbuf_ctrl_st.zctrl_recbuf");
ZEPT_STATIC_ASSERT(offsetof(zctrl_recbuf_ctrl_st, zctrl_tritra) == 16,
                   "zctrl_recbuf_ctrl_st.zctrl_tritra");
ZEPT_STATIC_ASSERT(offsetof(zctrl_recbuf_ctrl_st, trace_memory) == 20,
                   "zctrl_recbuf_ctrl_st.trace_memory");

// Trace qualification of a data observation: what is traced and under which conditions.
typedef struct zeptcl_dtu_ctrl_tq_st {
    uint32_t statecdtn;   // zctrl_statecdtn_et: state condition under which data is traced
    uint32_t obdtm;       // zctrl_obdtm_et: address and/or data of reads and/or writes
    uint32_t dtubmq;      // zctrl_dtubmq_et: none, only busma, all but busma
    uint32_t busma;       // zctrl_busma_et: the bus master
    int16_t busma_sub;    // CPU master: access path (zctrl_bmsub_et); DMA master: channel
                          // 0-127; -1 any
    uint8_t busma_qual1;  // generation 3: 3-bit qualifier (master-qualifier bits 16-18); 255 unused
    uint8_t busma_qual2;  // generation 3: the same for bits 20-22; 255 unused
    uint32_t rqdop;       // zctrl_rqdop_et: range qualification of the traced accesses
    zctrl_addr_range_st ar_data[2];  // address ranges used by rqdop
} zeptcl_dtu_ctrl_tq_st;
ZEPT_STATIC_ASSERT(sizeof(zeptcl_dtu_ctrl_tq_st) == 48, "zeptcl_dtu_ctrl_tq_st is 48 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, obdtm) == 4, "zeptcl_dtu_ctrl_tq_st.obdtm");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, dtubmq) == 8, "zeptcl_dtu_ctrl_tq_st.dtubmq");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, busma) == 12, "zeptcl_dtu_ctrl_tq_st.busma");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, busma_sub) == 16,
                   "zeptcl_dtu_ctrl_tq_st.busma_sub");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, busma_qual1) == 18,
                   "zeptcl_dtu_ctrl_tq_st.busma_qual1");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, busma_qual2) == 19,
                   "zeptcl_dtu_ctrl_tq_st.busma_qual2");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, rqdop) == 20, "zeptcl_dtu_ctrl_tq_st.rqdop");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_tq_st, ar_data) == 24, "zeptcl_dtu_ctrl_tq_st.ar_data");

// Data trigger of an observation block.
typedef struct zeptcl_dtu_ctrl_trig_st {
    uint32_t statecdtn;          // zctrl_statecdtn_et: 1 task state must be active, 2 inactive
    uint32_t ip_trig_condition;  // zctrl_range_et; nonzero: also needs the block's IP trigger
    uint32_t tgact;              // zctrl_tgact_et: what the trigger does
    zctrl_addr_range_st ar;      // address comparison
    zctrl_data_range_st dr;      // data comparison
    uint32_t acctp;              // zctrl_acctp_et: accesses that count
} zeptcl_dtu_ctrl_trig_st;
ZEPT_STATIC_ASSERT(sizeof(zeptcl_dtu_ctrl_trig_st) == 72, "zeptcl_dtu_ctrl_trig_st is 72 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_trig_st, ip_trig_condition) == 4,
                   "zeptcl_dtu_ctrl_trig_st.ip_trig_condition");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_trig_st, tgact) == 8, "zeptcl_dtu_ctrl_trig_st.tgact");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_trig_st, ar) == 12, "zeptcl_dtu_ctrl_trig_st.ar");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_trig_st, dr) == 24, "zeptcl_dtu_ctrl_trig_st.dr");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_trig_st, acctp) == 64, "zeptcl_dtu_ctrl_trig_st.acctp");

// Data observation and data trigger of one observation block. The initial form, from which the
// getters start, is all zero except tq.busma_sub = -1 and tq.busma_qual1 = tq.busma_qual2 = 255.
typedef struct zeptcl_dtu_ctrl_st {
    zeptcl_dtu_ctrl_tq_st tq;
    zeptcl_dtu_ctrl_trig_st trig;
} zeptcl_dtu_ctrl_st;
ZEPT_STATIC_ASSERT(sizeof(zeptcl_dtu_ctrl_st) == 120, "zeptcl_dtu_ctrl_st is 120 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_dtu_ctrl_st, trig) == 48, "zeptcl_dtu_ctrl_st.trig");

// Program observation and instruction-pointer trigger of a CPU observation block.
typedef struct zeptcl_ptu_ctrl_st {
    uint32_t pobptm;               // zctrl_pobptm_et: program trace mode
    uint32_t core_trace_mask;      // low byte only: generation 3 reports the complement of bits
                                   // 16-23 of a per-core trace register; 0 on other generations
    uint32_t tgact;                // zctrl_tgact_et: action of the instruction-pointer trigger
    uint32_t statecdtn_ip;         // zctrl_statecdtn_et: state condition of the program trace
    uint32_t statecdtn_ip_tg;      // zctrl_statecdtn_et: state condition of the IP trigger
    zctrl_addr_range_st ar_ip[2];  // address ranges that qualify the program trace
    zctrl_addr_range_st ar_ip_tg;  // address range of the instruction-pointer trigger
} zeptcl_ptu_ctrl_st;
ZEPT_STATIC_ASSERT(sizeof(zeptcl_ptu_ctrl_st) == 56, "zeptcl_ptu_ctrl_st is 56 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_ptu_ctrl_st, core_trace_mask) == 4,
                   "zeptcl_ptu_ctrl_st.core_trace_mask");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_ptu_ctrl_st, tgact) == 8, "zeptcl_ptu_ctrl_st.tgact");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_ptu_ctrl_st, statecdtn_ip) == 12,
                   "zeptcl_ptu_ctrl_st.statecdtn_ip");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_ptu_ctrl_st, statecdtn_ip_tg) == 16,
                   "zeptcl_ptu_ctrl_st.statecdtn_ip_tg");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_ptu_ctrl_st, ar_ip) == 20, "zeptcl_ptu_ctrl_st.ar_ip");
ZEPT_STATIC_ASSERT(offsetof(zeptcl_ptu_ctrl_st, ar_ip_tg) == 44, "zeptcl_ptu_ctrl_st.ar_ip_tg");

// Number of parameter words of a trigger-bus lane.
#define ZCTRL_OTGB_NUM_PARAM 32

// Named views of the first parameter words of a lane, for the selections that use them.
typedef struct zctrl_otgb_int_is_st {  // ZCTRL_OTGB_TS16_INT_IS: five 12-bit values
    uint32_t irq0, irq1, irq2, irq3, mirq;
} zctrl_otgb_int_is_st;
typedef struct zctrl_otgb_int_sp_st {  // ZCTRL_OTGB_TS16_INT_SP
    uint32_t tos;
} zctrl_otgb_int_sp_st;
typedef struct zctrl_otgb_pms_adcmon_st {  // ZCTRL_OTGB_TS16_PMS_ADCMON
    uint32_t lam, ham;
} zctrl_otgb_pms_adcmon_st;
typedef struct zctrl_otgb_pms_evrcon_st {  // ZCTRL_OTGB_TS16_PMS_EVRCON
    uint32_t ec, dmonad, smcdbg;
} zctrl_otgb_pms_evrcon_st;

// Parameters of the trigger source selected on a lane.
typedef struct zctrl_otgb_param {
    uint16_t num_param;  // how many of the values are used
    uint8_t reset;       // nonzero in a setter: clear the source's parameter registers instead
    union {
        uint32_t value[ZCTRL_OTGB_NUM_PARAM];
        zctrl_otgb_int_is_st int_is;
        zctrl_otgb_int_sp_st int_sp;
        zctrl_otgb_pms_adcmon_st pms_adcmon;
        zctrl_otgb_pms_evrcon_st pms_evrcon;
    };
} zctrl_otgb_param;
ZEPT_STATIC_ASSERT(sizeof(zctrl_otgb_param) == 132, "zctrl_otgb_param is 132 bytes");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb_param, reset) == 2, "zctrl_otgb_param.reset");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb_param, value) == 4, "zctrl_otgb_param.value");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb_param, int_is) == 4, "zctrl_otgb_param.int_is");

// One lane of the 16-bit trigger bus. A lane whose registers match more than one source reads as
// src 255 and ts16 0xC000, everything else 0.
typedef struct zctrl_otgb16_ctrl {
    uint8_t src;        // zctrl_otgb_src_et: source class
    uint16_t instance;  // instance of the peripheral within the class
    uint16_t ts16;      // zctrl_otgb_ts16_et: trigger source selected in that class
    zctrl_otgb_param param;
} zctrl_otgb16_ctrl;
ZEPT_STATIC_ASSERT(sizeof(zctrl_otgb16_ctrl) == 140, "zctrl_otgb16_ctrl is 140 bytes");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb16_ctrl, instance) == 2, "zctrl_otgb16_ctrl.instance");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb16_ctrl, ts16) == 4, "zctrl_otgb16_ctrl.ts16");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb16_ctrl, param) == 8, "zctrl_otgb16_ctrl.param");

// 32-bit form of a lane (no trigger-source selection); declared for callers, used by no function.
typedef struct zctrl_otgb32_ctrl {
    uint8_t src;  // zctrl_otgb_src_et
    uint16_t instance;
    zctrl_otgb_param param;
} zctrl_otgb32_ctrl;
ZEPT_STATIC_ASSERT(sizeof(zctrl_otgb32_ctrl) == 136, "zctrl_otgb32_ctrl is 136 bytes");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb32_ctrl, instance) == 2, "zctrl_otgb32_ctrl.instance");
ZEPT_STATIC_ASSERT(offsetof(zctrl_otgb32_ctrl, param) == 4, "zctrl_otgb32_ctrl.param");

// Trigger-bus control: lane 0, then lane 1.
typedef struct zctrl_otgb_ctrl_st {
    zctrl_otgb16_ctrl otgb16[2];
} zctrl_otgb_ctrl_st;
ZEPT_STATIC_ASSERT(sizeof(zctrl_otgb_ctrl_st) == 280, "zctrl_otgb_ctrl_st is 280 bytes");

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // ZEPT_TYPES_H
