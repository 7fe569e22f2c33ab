#include "ThrowSite.h"

#include <array>
#include <cxxabi.h>
#include <mutex>
#include <typeinfo>

namespace qgt::vcl {
namespace {

using Destructor = void (*)(void *);

struct Note {
    const void *object = nullptr;    // thrown object; nullptr = free slot
    std::uintptr_t address = 0;      // the throwing call instruction
    Destructor destructor = nullptr; // the object's own destructor, run when it dies
};

// Plain array under a mutex: a throw must never allocate here (the throw
// may be a bad_alloc) and the table is tiny.
struct NoteTable {
    std::mutex lock;
    std::array<Note, 1024> notes{};
};

NoteTable &table()
{
    static NoteTable *instance = new NoteTable(); // never destroyed: throws may run during exit
    return *instance;
}

// Installed as the exception object's destructor: drops its note, then
// destroys the object as the original destructor would.
void destroyNoted(void *object)
{
    Destructor original = nullptr;
    {
        NoteTable &t = table();
        std::lock_guard guard(t.lock);
        for (Note &note : t.notes) {
            if (note.object == object) {
                original = note.destructor;
                note = Note{};
                break;
            }
        }
    }
    if (original != nullptr)
        original(object);
}

// Returns the destructor to hand to the real throw: ours when the note was
// taken, the original when the table is full.
Destructor noteThrow(void *object, std::uintptr_t address, Destructor destructor)
{
    NoteTable &t = table();
    std::lock_guard guard(t.lock);
    for (Note &note : t.notes) {
        if (note.object == nullptr) {
            note = Note{object, address, destructor};
            return &destroyNoted;
        }
    }
    return destructor;
}

} // namespace

std::optional<std::uintptr_t> throwSiteOfObject(const void *thrownObject)
{
    if (thrownObject == nullptr)
        return std::nullopt;
    NoteTable &t = table();
    std::lock_guard guard(t.lock);
    for (const Note &note : t.notes) {
        if (note.object == thrownObject)
            return note.address;
    }
    return std::nullopt;
}

std::optional<std::uintptr_t> throwSiteOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, this is the thrown object itself.
        return throwSiteOfObject(dynamic_cast<const void *>(&e));
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace qgt::vcl

// The wrapped throw. The return address points behind the call; one byte
// back lies inside the call instruction, which belongs to the throw's line.
extern "C" [[noreturn]] __attribute__((visibility("default"), noinline)) void
__wrap___cxa_throw(void *object, std::type_info *type, void (*destructor)(void *))
{
    const auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)) - 1;
    const auto chosen = qgt::vcl::noteThrow(object, address, destructor);
    abi::__cxa_throw(object, type, chosen);
}
