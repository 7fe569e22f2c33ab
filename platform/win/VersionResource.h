// Puts a version string into a library, the way a version resource holds
// "FileVersion" on Windows: `text` (a string literal) goes into the ELF
// section ".qgt_version", which is never loaded into memory. Use it once
// per library, in a unit the library is sure to contain (a unit of a
// static library that nothing references is left out by the linker).
// fileVersionString (VersionString.h) reads it back from the file.
#pragma once

#define QGT_FILE_VERSION_RESOURCE(text) \
    __asm__(".pushsection .qgt_version,\"\",@progbits\n.asciz \"" text "\"\n.popsection\n")
