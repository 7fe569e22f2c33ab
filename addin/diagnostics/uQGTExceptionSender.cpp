#include "uQGTExceptionSender.h"

#include <QMetaClassInfo>
#include <QMetaObject>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

namespace qgt::diag {

QString ClassNameOf(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

TExceptionSender TExceptionSender::Of(QObject *sender)
{
    TExceptionSender result;
    if (sender == nullptr)
        return result;
    result.present = true;
    result.component = true;
    result.object = sender;
    result.className = ClassNameOf(typeid(*sender));
    result.componentName = sender->objectName();
    // A class with its own meta-object carries type information. Its unit is
    // the class's own "Unit" class info; one inherited from a base class
    // names the base's unit, not this class's.
    const QMetaObject *meta = sender->metaObject();
    if (QString::fromLatin1(meta->className()) == result.className) {
        const int info = meta->indexOfClassInfo("Unit");
        if (info >= meta->classInfoOffset())
            result.unitName = QString::fromLatin1(meta->classInfo(info).value());
    }
    return result;
}

} // namespace qgt::diag
