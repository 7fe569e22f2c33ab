#include "RegToolCommon.h"

#include "HiveStore.h"

namespace qgt::reg::tool {

using detail::HiveKey;
using detail::HiveStore;
using detail::HiveValue;

const QString notFoundText = QStringLiteral("The system was unable to find the specified registry key or value.");
const QString doneText = QStringLiteral("The operation completed successfully.");

KeyArgument parseKey(const QString &text)
{
    const qsizetype separator = text.indexOf(u'\\');
    const QString root = separator < 0 ? text : text.left(separator);
    KeyArgument key;
    try {
        key.hive = hiveFromName(root);
    } catch (const RegistryError &) {
        throw Failure{QStringLiteral("Invalid key name \"%1\": it must start with HKCU, HKLM, "
                                     "HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.")
                          .arg(text)};
    }
    key.segments = detail::splitKeyPath(separator < 0 ? QString() : text.mid(separator + 1));
    key.text = key.segments.isEmpty() ? hiveName(key.hive) : hiveName(key.hive) + u'\\' + key.segments.join(u'\\');
    return key;
}

QString typeName(ValueType type)
{
    switch (type) {
    case ValueType::String:
        return QStringLiteral("REG_SZ");
    case ValueType::Integer:
        return QStringLiteral("REG_DWORD");
    case ValueType::Binary:
        return QStringLiteral("REG_BINARY");
    case ValueType::None:
        break;
    }
    return QStringLiteral("REG_NONE");
}

QString valueLine(const HiveValue &value)
{
    QString data;
    switch (value.type) {
    case ValueType::String:
        data = value.text;
        break;
    case ValueType::Integer:
        data = QStringLiteral("0x%1").arg(quint32(value.number), 0, 16);
        break;
    case ValueType::Binary:
        data = QString::fromLatin1(value.bytes.toHex()).toUpper();
        break;
    case ValueType::None:
        break;
    }
    const QString name = value.name.isEmpty() ? QStringLiteral("(Default)") : value.name;
    return QStringLiteral("    %1    %2    %3\n").arg(name, typeName(value.type), data);
}

// Runs `reader` on the key, or fails with "unable to find".
void readKey(const KeyArgument &key, const std::function<void(const HiveKey &)> &reader)
{
    bool found = false;
    HiveStore::instance().read(detail::hiveFilePath(key.hive), key.hive, true, [&](const HiveKey &root) {
        if (const HiveKey *k = root.findPath(key.segments)) {
            found = true;
            reader(*k);
        }
    });
    if (!found)
        throw Failure{notFoundText};
}

// Name of the selected value: /v name, /ve the unnamed one.
QString selectedValueName(const Options &options) { return options.has("ve") ? QString() : options.valueName; }

} // namespace qgt::reg::tool
