// Process-wide managers of the add-in: one instance per class, created on
// first use through the singleton registry and destroyed by it, in reverse
// order of creation, when the library unloads.
//
// A singleton class is declared with QGT_SINGLETON(Class, Parent) in its body
// and defined with QGT_DEFINE_SINGLETON(Class, Parent) in its unit. That gives
// it a metaclass (StaticClass), a typed Class::_Instance(), and the two guards
// Class::Create() and instance.Free(), which always throw ESingletonError:
// nobody but the registry constructs or destroys a singleton (the constructor
// and destructor are not public). Derived classes set themselves up in Init()
// and tear down in Done().
//
// The registry can substitute a derived class for a base class, so that one
// entry made at load time switches every _Instance() of the base, and with it
// everything that singleton makes, to the derived class.
#pragma once

#include "vcl/Exception.h"

#include <QString>
#include <QStringList>
#include <vector>

class TSingleton;

// The metaclass of a singleton class: its name, its parent's metaclass and the
// function that allocates a plain (not yet initialised) instance.
struct TClass {
    const char *name;
    const TClass *parent;      // nullptr for TSingleton itself
    TSingleton *(*allocate)(); // nullptr for classes that are never instantiated

    QString ClassName() const { return QString::fromLatin1(name); }
    // True when this class is `base` or derives from it.
    bool InheritsFrom(const TClass &base) const;
};

// Misuse of a singleton class: Create/Free called, a substitute that does not
// inherit from its base, a class that cannot be instantiated.
class ESingletonError : public qgt::vcl::Exception {
public:
    using qgt::vcl::Exception::Exception;
    ~ESingletonError() override;
};

class TSingleton {
public:
    static const TClass &StaticClass();
    virtual const TClass &ClassType() const { return StaticClass(); }
    QString ClassName() const { return ClassType().ClassName(); }

    // Guards: singletons are fetched with _Instance and never made or freed
    // by their clients. Both always throw ESingletonError.
    [[noreturn]] static void CreateGuard(const TClass &cls);
    [[noreturn]] void Free();

protected:
    TSingleton() = default;
    virtual ~TSingleton() = default;
    TSingleton(const TSingleton &) = delete;
    TSingleton &operator=(const TSingleton &) = delete;

    virtual void Init() {}
    virtual void Done() {}

private:
    friend class TSingletonRegistry;
    // Allocates an instance of `cls` and runs Init. An Init that throws
    // leaves nothing behind.
    static TSingleton *CreateInstance(const TClass &cls);
    // Runs Done, then destroys the object.
    void DestroyInstance();
};

// One per process (per loaded library), reached through SingletonRegistry().
class TSingletonRegistry {
public:
    // Enters `derived` as the class to create whenever `base` is asked for.
    // Throws ESingletonError when derived is neither base nor derived from it.
    void RegisterSubstitute(const TClass &derived, const TClass &base);
    // The class actually created for `cls`, following chains of substitutes.
    const TClass &ResolveClass(const TClass &cls) const;
    // The one instance for `cls` (created on first call), keyed by the
    // resolved class, so a base and its substitute yield the same object.
    TSingleton &InstanceOf(const TClass &cls);

    // For diagnostics and tests: class names of the live instances in order of
    // creation, and the substitution lines ("Base=Derived") in order of entry.
    QStringList InstanceNames() const;
    QStringList SubstitutionLines() const;

    // Destroys every instance, the newest first. Anything created while this
    // runs (a Done that fetches another singleton) is destroyed as well.
    void DestroyInstances() noexcept;

    ~TSingletonRegistry();

private:
    struct Instance {
        QString name;       // class name of the created class
        TSingleton *object; // owned
    };
    struct Substitution {
        QString base;          // class name of the base
        const TClass *derived; // class to create instead
    };
    std::vector<Instance> Instances;         // in order of creation
    std::vector<Substitution> Substitutions; // in order of entry
};

// The registry, created on first call.
TSingletonRegistry &SingletonRegistry();

// The unit's shutdown: destroys all singletons in reverse order of creation
// and then the registry; the next SingletonRegistry() starts afresh. Runs by
// itself when the library is unloaded; tests call it to start over.
void FinalizeSingletons() noexcept;

// Changes every time FinalizeSingletons runs, so accessors that remember an
// instance can tell that it is gone.
unsigned SingletonGeneration();

#define QGT_SINGLETON(Class, Parent)                                              \
public:                                                                           \
    static const TClass &StaticClass();                                           \
    const TClass &ClassType() const override { return StaticClass(); }            \
    static Class &_Instance();                                                    \
    [[noreturn]] static void Create() { TSingleton::CreateGuard(StaticClass()); } \
                                                                                  \
protected:                                                                        \
    Class() = default;                                                            \
    ~Class() override = default;                                                  \
                                                                                  \
private:                                                                          \
    static TSingleton *AllocateInstance() { return new Class(); }

#define QGT_DEFINE_SINGLETON(Class, Parent)                                                \
    const TClass &Class::StaticClass()                                                     \
    {                                                                                      \
        static const TClass cls{#Class, &Parent::StaticClass(), &Class::AllocateInstance}; \
        return cls;                                                                        \
    }                                                                                      \
    Class &Class::_Instance() { return dynamic_cast<Class &>(SingletonRegistry().InstanceOf(StaticClass())); }
