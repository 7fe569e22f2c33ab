// What the debug log says about the object that reported an exception: its
// class, its component name (only components, i.e. QObjects, have one) and
// the source unit that declares its class. Only classes with type
// information know their unit: those with their own Qt meta-object, which
// names the unit in its "Unit" class info beside the class declaration. The
// unit is taken from there rather than from the map's line table, which an
// optimised build fills with whatever header code was inlined first.
#pragma once

#include <QObject>
#include <QString>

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
    QObject *object = nullptr; // the sender when it is a QObject
    QString unitName;          // the unit declaring the sender's class; empty without type information

    static TExceptionSender None() { return {}; }
    static TExceptionSender Of(QObject *sender);
    // A sender known by its class only (none when `senderClass` is null).
    static TExceptionSender OfClass(const std::type_info *senderClass)
    {
        TExceptionSender result;
        if (senderClass == nullptr)
            return result;
        result.present = true;
        result.className = ClassNameOf(*senderClass);
        return result;
    }

    template <class T>
    requires(!std::is_convertible_v<const T *, const QObject *>) static TExceptionSender Of(const T *sender)
    {
        return sender == nullptr ? None() : OfClass(&typeid(*sender));
    }
};

} // namespace qgt::diag
