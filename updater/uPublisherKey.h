// The publisher's public key QGTUpd trusts, kept in its own file as the
// add-in libraries keep their version string: a string in the ELF section
// ".qgt_update_key", which is not loaded into memory. The build puts
// QGT_UPDATE_PUBLIC_KEY there; a publisher may also stamp a built QGTUpd
// with the base64 line of minisign's ".pub" file:
//   printf '%s\0' "$(tail -1 publisher.pub)" > key
//   objcopy --update-section .qgt_update_key=key QGTUpd
// Whoever can rewrite QGTUpd's file can rewrite its code as well, so the
// key is as safe there as compiled in; it is never taken from anywhere else.
#pragma once

#include <QString>

inline constexpr const char *PublisherKeySectionName = ".qgt_update_key";

// Puts `text` (a string literal) into the key section; once per program.
#define QGT_PUBLISHER_KEY_RESOURCE(text) \
    __asm__(".pushsection .qgt_update_key,\"\",@progbits\n.asciz \"" text "\"\n.popsection\n")

// The key text in the section of the ELF file at `path` (up to its first
// zero, trimmed); empty when the file, the section or the text is missing.
QString PublisherKeyOf(const QString &path);
