#pragma once
// The Oracle Call Interface as Tessaly speaks it: our own declarations of the
// OCI scalar types, opaque handles, constants and C functions that the Oracle
// writer calls, with the values Oracle documents for them.
//
// Nothing here is linked: the functions are resolved at run time (see
// port/oci/oci_loader.h) from either Oracle's client library or the embedded
// engine, which exports exactly these C functions. `oci_functions` is the table
// of resolved entry points; `TESSALY_OCI_FUNCTIONS` is the single list from
// which the table, the pointer types and the prototypes are made, so the three
// cannot drift apart.
//
// The handle structs are incomplete types: whoever implements the functions
// (Oracle's library, the embedded engine, the recording fake) defines them.
// All text that crosses OCI in Tessaly is UTF-16 (environment charset and
// ncharset OCI_UTF16ID) and every length is a byte count.
// Thread use: declarations only; see the loader for the table's rules.

#include <cstddef>

#include "port/oci/oracle_types.h"

extern "C" {

// ---- Scalar types (Oracle's fixed-width names) ----
typedef unsigned char ub1;
typedef signed char sb1;
typedef unsigned short ub2;
typedef signed short sb2;
typedef unsigned int ub4;
typedef signed int sb4;
typedef signed int sword;
typedef unsigned char OraText;

// ---- Handles and descriptors (opaque) ----
typedef struct OCIEnv OCIEnv;
typedef struct OCIError OCIError;
typedef struct OCISvcCtx OCISvcCtx;
typedef struct OCIStmt OCIStmt;
typedef struct OCIBind OCIBind;
typedef struct OCIDefine OCIDefine;
typedef struct OCIDescribe OCIDescribe;
typedef struct OCIServer OCIServer;
typedef struct OCISession OCISession;
typedef struct OCITrans OCITrans;
typedef struct OCISnapshot OCISnapshot;
typedef struct OCIParam OCIParam;
typedef struct OCILobLocator OCILobLocator;
typedef struct OCIDateTime OCIDateTime;
typedef struct OCIRowid OCIRowid;

// ---- Callbacks ----
// In-bind callback of OCIBindDynamic: supplies the value of one bind position.
typedef sb4 (*OCICallbackInBind)(void* ictxp, OCIBind* bindp, ub4 iter, ub4 index, void** bufpp, ub4* alenp,
                                 ub1* piecep, void** indp);
// Out-bind callback of OCIBindDynamic: hands OCI the buffer and the length
// word that receive a returned value (the ROWID of RETURNING ... INTO :1).
typedef sb4 (*OCICallbackOutBind)(void* octxp, OCIBind* bindp, ub4 iter, ub4 index, void** bufpp, ub4** alenp,
                                  ub1* piecep, void** indp, ub2** rcodep);
// Piecewise LOB read and write callbacks.
typedef sb4 (*OCICallbackLobRead)(void* ctxp, const void* bufp, ub4 len, ub1 piece);
typedef sb4 (*OCICallbackLobWrite)(void* ctxp, void* bufp, ub4* lenp, ub1* piece);

// Memory callbacks of OCIEnvNlsCreate (Tessaly passes none).
typedef void* (*OCIMallocFn)(void* ctxp, size_t size);
typedef void* (*OCIReallocFn)(void* ctxp, void* memptr, size_t newsize);
typedef void (*OCIFreeFn)(void* ctxp, void* memptr);

}  // extern "C"

// ---- Return codes ----
inline constexpr sword OCI_SUCCESS = 0;
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
inline constexpr sword OCI_NEED_DATA = 99;
inline constexpr sword OCI_NO_DATA = 100;
inline constexpr sword OCI_ERROR = -1;
inline constexpr sword OCI_INVALID_HANDLE = -2;
inline constexpr sword OCI_STILL_EXECUTING = -3123;
inline constexpr sword OCI_CONTINUE = -24200;

// ---- Modes (environment, execute, bind, define, session) ----
inline constexpr ub4 OCI_DEFAULT = 0x00000000;
inline constexpr ub4 OCI_THREADED = 0x00000001;
inline constexpr ub4 OCI_OBJECT = 0x00000002;
inline constexpr ub4 OCI_UTF16 = 0x00004000;
// The client sends the text of N'...' literals as national characters, so
// that they do not pass through the database character set on the way.
inline constexpr ub4 OCI_NCHAR_LITERAL_REPLACE_ON = 0x00400000;
// OCIStmtExecute
inline constexpr ub4 OCI_BATCH_MODE = 0x00000001;
inline constexpr ub4 OCI_EXACT_FETCH = 0x00000002;
inline constexpr ub4 OCI_DESCRIBE_ONLY = 0x00000010;
inline constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x00000020;
inline constexpr ub4 OCI_PARSE_ONLY = 0x00000100;
// OCIBindByName / OCIBindByPos / OCIDefineByPos
inline constexpr ub4 OCI_SB2_IND_PTR = 0x00000001;
inline constexpr ub4 OCI_DATA_AT_EXEC = 0x00000002;
inline constexpr ub4 OCI_DYNAMIC_FETCH = 0x00000002;
inline constexpr ub4 OCI_PIECEWISE = 0x00000004;
// OCITransCommit
inline constexpr ub4 OCI_TRANS_TWOPHASE = 0x01000000;

// ---- Statement syntax (OCIStmtPrepare) ----
inline constexpr ub4 OCI_NTV_SYNTAX = 1;
inline constexpr ub4 OCI_V7_SYNTAX = 2;
inline constexpr ub4 OCI_V8_SYNTAX = 3;

// ---- Fetch orientation (OCIStmtFetch) ----
inline constexpr ub2 OCI_FETCH_CURRENT = 0x01;
inline constexpr ub2 OCI_FETCH_NEXT = 0x02;
inline constexpr ub2 OCI_FETCH_FIRST = 0x04;
inline constexpr ub2 OCI_FETCH_LAST = 0x08;
inline constexpr ub2 OCI_FETCH_PRIOR = 0x10;
inline constexpr ub2 OCI_FETCH_ABSOLUTE = 0x20;
inline constexpr ub2 OCI_FETCH_RELATIVE = 0x40;

// ---- Credentials (OCISessionBegin) ----
inline constexpr ub4 OCI_CRED_RDBMS = 1;
inline constexpr ub4 OCI_CRED_EXT = 2;

// ---- Handle types (OCIHandleAlloc / OCIHandleFree / OCIAttrGet) ----
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_BIND = 5;
inline constexpr ub4 OCI_HTYPE_DEFINE = 6;
inline constexpr ub4 OCI_HTYPE_DESCRIBE = 7;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;
inline constexpr ub4 OCI_HTYPE_TRANS = 10;

// ---- Descriptor types (OCIDescriptorAlloc / OCIDescriptorFree) ----
inline constexpr ub4 OCI_DTYPE_LOB = 50;
inline constexpr ub4 OCI_DTYPE_SNAP = 51;
inline constexpr ub4 OCI_DTYPE_RSET = 52;
inline constexpr ub4 OCI_DTYPE_PARAM = 53;
inline constexpr ub4 OCI_DTYPE_ROWID = 54;
inline constexpr ub4 OCI_DTYPE_FILE = 56;
inline constexpr ub4 OCI_DTYPE_INTERVAL_YM = 62;
inline constexpr ub4 OCI_DTYPE_INTERVAL_DS = 63;
inline constexpr ub4 OCI_DTYPE_DATE = 65;
inline constexpr ub4 OCI_DTYPE_TIME = 66;
inline constexpr ub4 OCI_DTYPE_TIME_TZ = 67;
inline constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;
inline constexpr ub4 OCI_DTYPE_TIMESTAMP_TZ = 69;
inline constexpr ub4 OCI_DTYPE_TIMESTAMP_LTZ = 70;

// ---- Attributes (OCIAttrGet / OCIAttrSet) ----
// Of a parameter (column) descriptor:
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;  // ub2: maximum size in bytes
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;  // ub2: SQLT code
inline constexpr ub4 OCI_ATTR_DISP_SIZE = 3;
inline constexpr ub4 OCI_ATTR_NAME = 4;       // text: column name
inline constexpr ub4 OCI_ATTR_PRECISION = 5;  // sb2 for a select-list column
inline constexpr ub4 OCI_ATTR_SCALE = 6;      // sb1
inline constexpr ub4 OCI_ATTR_IS_NULL = 7;    // ub1: nullable
inline constexpr ub4 OCI_ATTR_TYPE_NAME = 8;
inline constexpr ub4 OCI_ATTR_SCHEMA_NAME = 9;
inline constexpr ub4 OCI_ATTR_POSITION = 11;
inline constexpr ub4 OCI_ATTR_FSPRECISION = 16;
inline constexpr ub4 OCI_ATTR_LFPRECISION = 17;
inline constexpr ub4 OCI_ATTR_CHARSET_ID = 31;
inline constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
inline constexpr ub4 OCI_ATTR_CHAR_USED = 285;
inline constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;
// Of a handle:
inline constexpr ub4 OCI_ATTR_SERVER = 6;   // service context: OCIServer*
inline constexpr ub4 OCI_ATTR_SESSION = 7;  // service context: OCISession*
inline constexpr ub4 OCI_ATTR_TRANS = 8;
inline constexpr ub4 OCI_ATTR_ROW_COUNT = 9;  // statement: ub4
inline constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;  // statement: ub4 columns
inline constexpr ub4 OCI_ATTR_ROWID = 19;
inline constexpr ub4 OCI_ATTR_USERNAME = 22;   // session: text
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;   // session: text
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;  // statement: ub2

// ---- Statement types (OCI_ATTR_STMT_TYPE) ----
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub2 OCI_STMT_UPDATE = 2;
inline constexpr ub2 OCI_STMT_DELETE = 3;
inline constexpr ub2 OCI_STMT_INSERT = 4;
inline constexpr ub2 OCI_STMT_CREATE = 5;
inline constexpr ub2 OCI_STMT_DROP = 6;
inline constexpr ub2 OCI_STMT_ALTER = 7;
inline constexpr ub2 OCI_STMT_BEGIN = 8;
inline constexpr ub2 OCI_STMT_DECLARE = 9;

// ---- Pieces (binds, LOB writes and reads) ----
inline constexpr ub1 OCI_ONE_PIECE = 0;
inline constexpr ub1 OCI_FIRST_PIECE = 1;
inline constexpr ub1 OCI_NEXT_PIECE = 2;
inline constexpr ub1 OCI_LAST_PIECE = 3;

// ---- Character sets ----
inline constexpr ub2 OCI_UTF16ID = 1000;    // UTF-16, lengths in bytes
inline constexpr ub2 OCI_AL32UTF8ID = 873;  // AL32UTF8
inline constexpr ub1 SQLCS_IMPLICIT = 1;    // database character set
inline constexpr ub1 SQLCS_NCHAR = 2;       // national character set
inline constexpr ub1 SQLCS_EXPLICIT = 3;
inline constexpr ub1 SQLCS_FLEXIBLE = 4;
inline constexpr ub1 SQLCS_LIT_NULL = 5;

// ---- External data types (SQLT codes): numbers from the table of Oracle types ----
inline constexpr ub2 SQLT_CHR = oracle_code_number(oracle_code::varchar2);  // VARCHAR2
inline constexpr ub2 SQLT_NUM = oracle_code_number(oracle_code::number);    // NUMBER
inline constexpr ub2 SQLT_INT = oracle_code_number(oracle_code::integer);   // signed integer
inline constexpr ub2 SQLT_FLT = oracle_code_number(oracle_code::float_);    // floating point
inline constexpr ub2 SQLT_STR = oracle_code_number(oracle_code::string);    // zero-terminated text
inline constexpr ub2 SQLT_VNU = oracle_code_number(oracle_code::varnum);
inline constexpr ub2 SQLT_PDN = oracle_code_number(oracle_code::packed_decimal);
inline constexpr ub2 SQLT_LNG = oracle_code_number(oracle_code::long_);  // LONG
inline constexpr ub2 SQLT_VCS = oracle_code_number(oracle_code::varchar);
inline constexpr ub2 SQLT_RID = oracle_code_number(oracle_code::rowid);  // ROWID
inline constexpr ub2 SQLT_DAT = oracle_code_number(oracle_code::date);   // DATE
inline constexpr ub2 SQLT_VBI = oracle_code_number(oracle_code::varraw);
inline constexpr ub2 SQLT_BFLOAT = oracle_code_number(oracle_code::native_float);
inline constexpr ub2 SQLT_BDOUBLE = oracle_code_number(oracle_code::native_double);
inline constexpr ub2 SQLT_BIN = oracle_code_number(oracle_code::raw);       // RAW
inline constexpr ub2 SQLT_LBI = oracle_code_number(oracle_code::long_raw);  // LONG RAW
inline constexpr ub2 SQLT_UIN = oracle_code_number(oracle_code::unsigned_integer);
inline constexpr ub2 SQLT_LVC = oracle_code_number(oracle_code::long_varchar);
inline constexpr ub2 SQLT_LVB = oracle_code_number(oracle_code::long_varraw);
inline constexpr ub2 SQLT_AFC = oracle_code_number(oracle_code::char_);  // CHAR
inline constexpr ub2 SQLT_AVC = oracle_code_number(oracle_code::charz);
inline constexpr ub2 SQLT_IBFLOAT = oracle_code_number(oracle_code::binary_float);    // BINARY_FLOAT
inline constexpr ub2 SQLT_IBDOUBLE = oracle_code_number(oracle_code::binary_double);  // BINARY_DOUBLE
inline constexpr ub2 SQLT_RDD = oracle_code_number(oracle_code::rowid_descriptor);    // ROWID descriptor
inline constexpr ub2 SQLT_LAB = oracle_code_number(oracle_code::label);
inline constexpr ub2 SQLT_NTY = oracle_code_number(oracle_code::named_type);  // named type (XMLTYPE, SDO_GEOMETRY)
inline constexpr ub2 SQLT_REF = oracle_code_number(oracle_code::ref);
inline constexpr ub2 SQLT_CLOB = oracle_code_number(oracle_code::clob);
inline constexpr ub2 SQLT_BLOB = oracle_code_number(oracle_code::blob);
inline constexpr ub2 SQLT_BFILEE = oracle_code_number(oracle_code::bfile);
inline constexpr ub2 SQLT_CFILEE = oracle_code_number(oracle_code::cfile);
inline constexpr ub2 SQLT_RSET = oracle_code_number(oracle_code::result_set);
inline constexpr ub2 SQLT_DATE = oracle_code_number(oracle_code::ansi_date);
inline constexpr ub2 SQLT_TIME = oracle_code_number(oracle_code::time);
inline constexpr ub2 SQLT_TIME_TZ = oracle_code_number(oracle_code::time_tz);
inline constexpr ub2 SQLT_TIMESTAMP = oracle_code_number(oracle_code::ansi_timestamp);
inline constexpr ub2 SQLT_TIMESTAMP_TZ = oracle_code_number(oracle_code::ansi_timestamp_tz);
inline constexpr ub2 SQLT_INTERVAL_YM = oracle_code_number(oracle_code::ansi_interval_ym);
inline constexpr ub2 SQLT_INTERVAL_DS = oracle_code_number(oracle_code::ansi_interval_ds);
inline constexpr ub2 SQLT_TIMESTAMP_LTZ = oracle_code_number(oracle_code::ansi_timestamp_ltz);
// Internal type codes that an implicit describe reports for these columns.
inline constexpr ub2 OCI_TYPECODE_TIMESTAMP_INTERNAL = oracle_code_number(oracle_code::timestamp);
inline constexpr ub2 OCI_TYPECODE_TIMESTAMP_TZ_INTERNAL = oracle_code_number(oracle_code::timestamp_tz);
inline constexpr ub2 OCI_TYPECODE_INTERVAL_YM_INTERNAL = oracle_code_number(oracle_code::interval_ym);
inline constexpr ub2 OCI_TYPECODE_INTERVAL_DS_INTERNAL = oracle_code_number(oracle_code::interval_ds);
inline constexpr ub2 OCI_TYPECODE_TIMESTAMP_LTZ_INTERNAL = oracle_code_number(oracle_code::timestamp_ltz);

// ---- Sizes ----
inline constexpr ub4 OCI_ERROR_MAXMSG_SIZE = 1024;

// ---- The functions ----
// X(name, (parameters)): every OCI function Tessaly resolves. All return sword.
#define TESSALY_OCI_FUNCTIONS(X)                                                                                       \
  X(OCIEnvNlsCreate, (OCIEnv * *envhpp, ub4 mode, void* ctxp, OCIMallocFn malocfp, OCIReallocFn ralocfp,               \
                      OCIFreeFn mfreefp, size_t xtramem_sz, void** usrmempp, ub2 charset, ub2 ncharset))               \
  X(OCIHandleAlloc, (const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp))                \
  X(OCIHandleFree, (void* hndlp, ub4 type))                                                                            \
  X(OCIDescriptorAlloc, (const void* parenth, void** descpp, ub4 type, size_t xtramem_sz, void** usrmempp))            \
  X(OCIDescriptorFree, (void* descp, ub4 type))                                                                        \
  X(OCIServerAttach, (OCIServer * srvhp, OCIError * errhp, const OraText* dblink, sb4 dblink_len, ub4 mode))           \
  X(OCIServerDetach, (OCIServer * srvhp, OCIError * errhp, ub4 mode))                                                  \
  X(OCISessionBegin, (OCISvcCtx * svchp, OCIError * errhp, OCISession * usrhp, ub4 credt, ub4 mode))                   \
  X(OCISessionEnd, (OCISvcCtx * svchp, OCIError * errhp, OCISession * usrhp, ub4 mode))                                \
  X(OCIAttrSet, (void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp))          \
  X(OCIAttrGet, (const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, OCIError* errhp))  \
  X(OCIParamGet, (const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos))                             \
  X(OCIErrorGet, (void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type))   \
  X(OCIStmtPrepare, (OCIStmt * stmtp, OCIError * errhp, const OraText* stmt, ub4 stmt_len, ub4 language, ub4 mode))    \
  X(OCIStmtExecute, (OCISvcCtx * svchp, OCIStmt * stmtp, OCIError * errhp, ub4 iters, ub4 rowoff,                      \
                     const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode))                                     \
  X(OCIStmtFetch, (OCIStmt * stmtp, OCIError * errhp, ub4 nrows, ub2 orientation, ub4 mode))                           \
  X(OCIDefineByPos, (OCIStmt * stmtp, OCIDefine * *defnpp, OCIError * errhp, ub4 position, void* valuep, sb4 value_sz, \
                     ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode))                                          \
  X(OCIBindByPos, (OCIStmt * stmtp, OCIBind * *bindpp, OCIError * errhp, ub4 position, void* valuep, sb4 value_sz,     \
                   ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode))              \
  X(OCIBindByName,                                                                                                     \
    (OCIStmt * stmtp, OCIBind * *bindpp, OCIError * errhp, const OraText* placeholder, sb4 placeh_len, void* valuep,   \
     sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode))              \
  X(OCIBindDynamic,                                                                                                    \
    (OCIBind * bindp, OCIError * errhp, void* ictxp, OCICallbackInBind icbfp, void* octxp, OCICallbackOutBind ocbfp))  \
  X(OCILobRead, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * amtp, ub4 offset, void* bufp,        \
                 ub4 bufl, void* ctxp, OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm))                                  \
  X(OCILobWrite, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * amtp, ub4 offset, void* bufp,       \
                  ub4 buflen, ub1 piece, void* ctxp, OCICallbackLobWrite cbfp, ub2 csid, ub1 csfrm))                   \
  X(OCILobGetLength, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 * lenp))                          \
  X(OCILobTrim, (OCISvcCtx * svchp, OCIError * errhp, OCILobLocator * locp, ub4 newlen))                               \
  X(OCILobCharSetForm, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator* locp, ub1* csfrm))                      \
  X(OCILobCharSetId, (OCIEnv * envhp, OCIError * errhp, const OCILobLocator* locp, ub2* csid))                         \
  X(OCIDateTimeGetDate, (void* hndl, OCIError* err, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy))             \
  X(OCIDateTimeGetTime, (void* hndl, OCIError* err, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec))      \
  X(OCIDateTimeConstruct, (void* hndl, OCIError* err, OCIDateTime* datetime, sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm, \
                           ub1 ss, ub4 fsec, OraText* timezone, size_t timezone_length))                               \
  X(OCITransCommit, (OCISvcCtx * svchp, OCIError * errhp, ub4 flags))

// Pointer types: OCIStmtExecute_fn and so on.
extern "C" {
#define TESSALY_OCI_POINTER_TYPE(name, params) typedef sword(*name##_fn) params;
TESSALY_OCI_FUNCTIONS(TESSALY_OCI_POINTER_TYPE)
#undef TESSALY_OCI_POINTER_TYPE
}

// The resolved entry points, one per function, named as the functions are.
// A table is complete when every pointer is set.
struct oci_functions {
#define TESSALY_OCI_TABLE_ENTRY(name, params) name##_fn name = nullptr;
  TESSALY_OCI_FUNCTIONS(TESSALY_OCI_TABLE_ENTRY)
#undef TESSALY_OCI_TABLE_ENTRY
};

// Names of the table's functions in table order, for the loader's dlsym and
// for messages.
inline constexpr const char* oci_function_names[] = {
#define TESSALY_OCI_NAME(name, params) #name,
    TESSALY_OCI_FUNCTIONS(TESSALY_OCI_NAME)
#undef TESSALY_OCI_NAME
};
