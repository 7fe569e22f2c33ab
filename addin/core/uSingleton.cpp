#include "uSingleton.h"

#include <QDebug>

bool TClass::InheritsFrom(const TClass &base) const
{
    for (const TClass *c = this; c; c = c->parent)
        if (c == &base)
            return true;
    return false;
}

ESingletonError::~ESingletonError() = default;

const TClass &TSingleton::StaticClass()
{
    static const TClass cls{"TSingleton", nullptr, nullptr};
    return cls;
}

void TSingleton::CreateGuard(const TClass &cls)
{
    const QString name = cls.ClassName();
    throw ESingletonError(QStringLiteral("A Client tried to instantiate ") + name
                          + QStringLiteral(" by calling 'Create' ") + QStringLiteral("The client should use '") + name
                          + QStringLiteral("._Instance'!"));
}

void TSingleton::Free()
{
    const QString name = ClassName();
    throw ESingletonError(QStringLiteral("A Client tried to free ") + name + QStringLiteral(" by using 'Free'. ") + name
                          + QStringLiteral(" is a Singleton and Should not be freed manually!"));
}

TSingleton *TSingleton::CreateInstance(const TClass &cls)
{
    if (!cls.allocate)
        throw ESingletonError(cls.ClassName() + QStringLiteral(" can not be instantiated"));
    TSingleton *object = cls.allocate();
    try {
        object->Init();
    } catch (...) {
        delete object;
        throw;
    }
    return object;
}

void TSingleton::DestroyInstance()
{
    Done();
    delete this;
}

void TSingletonRegistry::RegisterSubstitute(const TClass &derived, const TClass &base)
{
    if (!derived.InheritsFrom(base)) {
        const QString d = derived.ClassName();
        const QString b = base.ClassName();
        // The missing blank after "as" is part of the message as users and
        // logs have always seen it.
        throw ESingletonError(d + QStringLiteral(" Tried to register as") + b + QStringLiteral(", But ") + d
                              + QStringLiteral(" does not inherit from ") + b + QStringLiteral("!"));
    }
    Substitutions.push_back({base.ClassName(), &derived});
}

const TClass &TSingletonRegistry::ResolveClass(const TClass &cls) const
{
    // Only the first line for a base counts; every link of a chain inherits
    // from the one before, so following it always ends.
    const QString name = cls.ClassName();
    for (const Substitution &s : Substitutions) {
        if (s.base.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (s.derived->ClassName().compare(name, Qt::CaseInsensitive) != 0)
            return ResolveClass(*s.derived);
        return *s.derived;
    }
    return cls;
}

TSingleton &TSingletonRegistry::InstanceOf(const TClass &cls)
{
    const TClass &real = ResolveClass(cls);
    const QString name = real.ClassName();
    for (const Instance &i : Instances)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return *i.object;
    TSingleton *object = TSingleton::CreateInstance(real);
    Instances.push_back({name, object});
    return *object;
}

QStringList TSingletonRegistry::InstanceNames() const
{
    QStringList names;
    for (const Instance &i : Instances)
        names << i.name;
    return names;
}

QStringList TSingletonRegistry::SubstitutionLines() const
{
    QStringList lines;
    for (const Substitution &s : Substitutions)
        lines << s.base + QLatin1Char('=') + s.derived->ClassName();
    return lines;
}

void TSingletonRegistry::DestroyInstances() noexcept
{
    while (!Instances.empty()) {
        Instance last = Instances.back();
        Instances.pop_back();
        try {
            last.object->DestroyInstance();
        } catch (const std::exception &e) {
            // The library is going away and the exception handler may already
            // be gone; all that is left is the process log.
            qWarning("Quillgate: shutting down %s failed: %s", qPrintable(last.name), e.what());
        } catch (...) {
            qWarning("Quillgate: shutting down %s failed", qPrintable(last.name));
        }
    }
}

TSingletonRegistry::~TSingletonRegistry() { DestroyInstances(); }

namespace {

TSingletonRegistry *g_registry = nullptr;
unsigned g_generation = 0;

// Runs when the library (or a program linking the units) unloads.
struct ShutdownAtUnload {
    ~ShutdownAtUnload() { FinalizeSingletons(); }
} g_shutdownAtUnload;

} // namespace

TSingletonRegistry &SingletonRegistry()
{
    if (!g_registry)
        g_registry = new TSingletonRegistry;
    return *g_registry;
}

void FinalizeSingletons() noexcept
{
    if (!g_registry)
        return;
    // Instances first, while the registry can still answer a Done that
    // fetches another singleton; only then the registry itself.
    g_registry->DestroyInstances();
    delete g_registry;
    g_registry = nullptr;
    ++g_generation;
}

unsigned SingletonGeneration() { return g_generation; }
