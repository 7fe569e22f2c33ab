// What the debug log says about the object that reported an exception: its
// class, its component name (only components, i.e. QObjects, have one) and
// the source unit that declares its class (only classes with type
// information, i.e. their own Qt meta-object, when the map knows them).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace qgt::diag {

// The class name of a C++ type as the log shows it (demangled).
QString ClassNameOf(const std::type_info &type);

struct TExceptionSender {
    bool present = false;
    bool component = false;
    QString className;
    QString componentName;
    QObject *object = nullptr;          // the sender when it is a QObject
    std::uintptr_t typeCode = 0;        // a code address of the sender's class, to find its unit

    static TExceptionSender None() { return {}; }
    static TExceptionSender Of(QObject *sender);

    template <class T>
        requires(!std::is_convertible_v<const T *, const QObject *>)
    static TExceptionSender Of(const T *sender)
    {
        TExceptionSender result;
        if (sender == nullptr)
            return result;
        result.present = true;
        result.className = ClassNameOf(typeid(*sender));
        return result;
    }
};

} // namespace qgt::diag
