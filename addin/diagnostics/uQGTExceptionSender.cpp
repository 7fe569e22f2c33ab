#include "uQGTExceptionSender.h"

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
    // A class with its own meta-object carries type information: the first
    // slot of its virtual table is its metaObject(), which moc generated in
    // the unit of the class. The handler finds that unit through the map.
    if (QString::fromLatin1(sender->metaObject()->className()) == result.className) {
        const auto *vtable = *reinterpret_cast<void *const *const *>(sender);
        result.typeCode = reinterpret_cast<std::uintptr_t>(vtable[0]);
    }
    return result;
}

} // namespace qgt::diag
