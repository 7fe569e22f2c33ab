// Reading the option fields of a flag word. A field left 0 takes
// SourceSafe's default, noted at each function.
#pragma once

#include "SSAuto.h"

namespace qgt::ss {

inline int readOnlyOption(int f) { return f & VSSFLAG_MASK_USERRO; } // default: read-only
inline bool wantsReadOnly(int f) { return readOnlyOption(f) != VSSFLAG_USERRONO; }
inline int timeOption(int f) { return f & VSSFLAG_MASK_TIME; }                          // default: now
inline int replaceOption(int f) { return f & VSSFLAG_MASK_REP; }                        // default: refuse (ask)
inline int compareOption(int f) { return f & VSSFLAG_MASK_CMP; }                        // default: checksum
inline bool recursive(int f) { return (f & VSSFLAG_MASK_RECURS) == VSSFLAG_RECURSYES; } // default: no
inline int keepOption(int f) { return f & VSSFLAG_MASK_KEEP; }                          // default: not kept
inline int deleteOption(int f) { return f & VSSFLAG_MASK_DEL; }                         // default: replace
inline int binaryOption(int f) { return f & VSSFLAG_MASK_BIN; }                         // default: detect
inline int updateOption(int f) { return f & VSSFLAG_MASK_UPD; }             // default: unchanged -> no version
inline int exclusiveOption(int f) { return f & VSSFLAG_MASK_CHKEXCLUSIVE; } // default: non-exclusive when allowed

} // namespace qgt::ss
